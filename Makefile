# Convenience targets over the CMake presets. Each one first installs the
# Debian packages that are missing (scripts/paquetes.sh), so a fresh Debian 12
# machine needs nothing else. PRESET selects dev (default), release or asan.
PRESET ?= dev
BUILD   = build/$(PRESET)
DEMO_OUT = build/demo/empleados.xml

.PHONY: deps configure build test demo demo-suite demo-suite-stop bench install clean

deps:
	@scripts/paquetes.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

test: build
	ctest --preset $(PRESET)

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

clean:
	rm -rf build
