#!/usr/bin/env bash
# Fails when a C++ file of the project differs from .clang-format (the
# clang-format of Debian 12, version 14). To reformat: the same command
# with -i instead of --dry-run -Werror.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z 'nomina/*' 'app/*' 'tools/*' 'tests/*' 'examples/*' 'bench/*' 'fuzz/*' 'include/*' |
  grep -z -E '\.(h|cpp)$' | xargs -0 clang-format-14 --dry-run -Werror
