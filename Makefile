# Convenience targets over the CMake presets. Each one first installs the
# Debian packages that are missing (scripts/paquetes.sh), so a fresh Debian 12
# machine needs nothing else. PRESET selects dev (default), release or asan.
#
#   make deps | build | test | demo | demo-suite | demo-suite-stop | bench
#   make install [PREFIX=...] | package | clean
#   make help
PRESET ?= dev
BUILD   = build/$(PRESET)
DEMO_OUT = build/demo/empleados.xml

.PHONY: deps configure build test test-cluster demo demo-suite demo-suite-stop bench install package clean help

deps:
	@scripts/paquetes.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

# The tests on a three-node Galera cluster on 127.0.0.1 (label cluster).
test-cluster:
	@scripts/paquetes.sh construccion pruebas cluster
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev
	ctest --preset cluster

# The converter alone, on the sample extract: only the compiler and CMake are
# installed, and only tarelk_07 is built (preset convertidor).
demo:
	@scripts/paquetes.sh demo
	@cmake --preset convertidor >/dev/null
	@cmake --build --preset convertidor
	@mkdir -p $(dir $(DEMO_OUT))
	@build/convertidor/app/tarelk_07 examples/extracto_ejemplo.txt $(DEMO_OUT)
	@echo "Documento XML escrito en: $(abspath $(DEMO_OUT))"

# The examples on a demo company: database, SMTP sink and web server on
# loopback (scripts/demo_suite.sh); demo-suite-stop stops them.
demo-suite:
	@scripts/demo_suite.sh iniciar

demo-suite-stop:
	@scripts/demo_suite.sh detener

bench:
	@scripts/paquetes.sh
	@bench/run.sh

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

# The Debian packages (debian/, docs/paquetes.md) go to build/paquete/.
# The Debian tools build them from the sources, with their own flags,
# whatever PRESET says.
package:
	@scripts/paquetes.sh construccion paquete
	@scripts/construir_deb.sh build/paquete

clean:
	rm -rf build

help:
	@echo "make deps      installs the missing Debian packages (scripts/paquetes.sh)"
	@echo "make build     configures and builds the preset PRESET (dev, release, asan)"
	@echo "make test      builds and runs every test with CTest"
	@echo "make demo      converts the sample extract into build/demo/empleados.xml"
	@echo "make demo-suite       runs the examples on a demo company (database,"
	@echo "                      mail sink and web server on 127.0.0.1)"
	@echo "make demo-suite-stop  stops what demo-suite started"
	@echo "make bench     builds the release preset and runs the benchmarks"
	@echo "make install   installs into PREFIX (default /usr/local)"
	@echo "make package   builds the Debian packages into build/paquete/"
	@echo "make clean     removes build/"
