#!/usr/bin/env python3
"""scripts/capas.py against small trees: it passes a tree that keeps the
layers, and each rule it holds refuses one offending include, naming it."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "capas.py"
FOLDERS = ["text", "numbers", "context", "dates", "database", "files", "pdf",
           "program", "employees", "mail", "logs"]


def run(extra):
    """Runs the script on a tree of every folder, each with one header, plus
    the files of `extra` (path -> text). Returns (status, output)."""
    with tempfile.TemporaryDirectory() as d:
        root = Path(d)
        for f in FOLDERS:
            (root / "nomina" / f).mkdir(parents=True)
            (root / "nomina" / f / "a.h").write_text("// empty\n")
        (root / "app").mkdir()
        for path, text in extra.items():
            (root / path).parent.mkdir(parents=True, exist_ok=True)
            (root / path).write_text(text)
        r = subprocess.run([sys.executable, str(SCRIPT), str(root)],
                           capture_output=True, text=True)
        return r.returncode, r.stdout


def include(target):
    return f'#include "nomina/{target}"\n'


class Capas(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        status, out = run({
            "nomina/logs/b.cpp": include("mail/a.h") + include("context/contexto.h"),
            "nomina/mail/b.cpp": include("program/a.h"),
            "nomina/files/b.cpp": include("context/mensajes.h"),
            "nomina/dates/b.cpp": include("numbers/a.h"),
            "nomina/text/internal/x.h": "// internal\n",
            "nomina/text/b.cpp": include("text/internal/x.h"),
            "app/main.cpp": include("text/a.h"),
        })
        self.assertEqual((status, out), (0, ""))

    def test_each_rule_refuses_its_include(self):
        cases = [
            # (file, its text, words the message must hold)
            ("nomina/numbers/b.cpp", include("dates/a.h"), "may include only lower layers"),
            ("nomina/dates/b.cpp", include("database/a.h"), "may never include database/"),
            ("nomina/numbers/b.cpp", include("program/a.h"), "may never include program/"),
            ("nomina/text/b.cpp", include("mail/a.h"), "may never include mail/"),
            ("nomina/dates/b.cpp", include("files/a.h"), "may never include files/"),
            ("nomina/numbers/b.cpp", include("pdf/a.h"), "may never include pdf/"),
            ("nomina/database/b.cpp", include("context/mensajes.h"), "may never include context/"),
            ("nomina/files/b.cpp", include("context/contexto.h"), "reads no process record"),
            ("nomina/pdf/b.cpp", include("context/contexto.h"), "reads no process record"),
            ("nomina/mail/b.h", include("files/internal/x.h"), "installed header includes an internal"),
            ("nomina/context/b.h", include("context/a.h") + include("numbers/a.h"), "may include only lower layers"),
            ("nomina/nuevo/b.h", "// new\n", "folder without a layer"),
            ("app/b.cpp", include("numbers/a.h"), "the converter includes only text/"),
        ]
        for path, text, words in cases:
            with self.subTest(path=path, words=words):
                status, out = run({path: text})
                self.assertEqual(status, 1, out)
                self.assertIn(words, out)
                if not path.startswith("nomina/nuevo"):
                    self.assertIn(path + ":", out)


if __name__ == "__main__":
    unittest.main()
