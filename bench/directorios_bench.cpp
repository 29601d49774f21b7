// directorio_vaciar on wide trees: N sibling subdirectories of the top
// directory, empty or holding one file each. The walk should be linear in
// the number of entries (the target: 10,000 siblings in under a second).
// The tree is built in a temporary directory under $TMPDIR (or /tmp), so
// the figures are those of that file system.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "nomina/context/contexto.h"
#include "nomina/files/directorios.h"

NOMINA_PROGRAMA("directorios_bench");

namespace {

std::string directorio_temporal() {
  const char* base = std::getenv("TMPDIR");
  std::string plantilla =
      std::string(base && *base ? base : "/tmp") + "/nomina_bench_XXXXXX";
  std::vector<char> buffer(plantilla.begin(), plantilla.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) != nullptr ? buffer.data() : "";
}

void construir(const std::string& raiz, int hermanos, bool con_archivo) {
  for (int i = 0; i < hermanos; ++i) {
    const std::string sub = raiz + "/d" + std::to_string(i);
    mkdir(sub.c_str(), 0755);
    if (con_archivo) {
      const int fd = open((sub + "/a.txt").c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) close(fd);
    }
  }
}

void vaciar_hermanos(benchmark::State& estado, bool con_archivo) {
  const int hermanos = static_cast<int>(estado.range(0));
  const std::string raiz = directorio_temporal();
  if (raiz.empty()) {
    estado.SkipWithError("no temporary directory");
    return;
  }
  for (auto _ : estado) {
    estado.PauseTiming();
    construir(raiz, hermanos, con_archivo);
    estado.ResumeTiming();
    if (directorio_vaciar(raiz + "/") != 0) {
      estado.SkipWithError("directorio_vaciar failed");
      break;
    }
  }
  rmdir(raiz.c_str());
  estado.SetItemsProcessed(estado.iterations() * hermanos);
}

void BM_Vaciar_SubdirectoriosVacios(benchmark::State& estado) {
  vaciar_hermanos(estado, false);
}
BENCHMARK(BM_Vaciar_SubdirectoriosVacios)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Vaciar_SubdirectoriosConUnArchivo(benchmark::State& estado) {
  vaciar_hermanos(estado, true);
}
BENCHMARK(BM_Vaciar_SubdirectoriosConUnArchivo)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
