# The two commands of the README: `make test` and `make run`. Both install what is missing first.
JOBS ?= $(shell nproc)
GENERATEUR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# ccache reuses objects across clones of the project (CI builds in a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: test run installer

installer:
	@bash outils/installer.sh

test: installer
	cmake -S . -B build/test $(GENERATEUR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DBRASTO_SANITIZE=ON -DBRASTO_TESTS=ON
	cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

run: installer
	cmake -S . -B build/release $(GENERATEUR) -DCMAKE_BUILD_TYPE=Release -DBRASTO_TESTS=OFF
	cmake --build build/release -j $(JOBS)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "Aucun écran : Brasto s’ouvre sur un affichage virtuel (xvfb-run). Ctrl+C pour l’arrêter."; \
	  exec xvfb-run -a -s "-screen 0 1280x800x24" build/release/host/brasto; \
	else \
	  exec build/release/host/brasto; \
	fi
