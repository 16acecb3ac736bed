# The two commands of the README: `make test` and `make run`. Both install what is missing first.
JOBS ?= $(shell nproc)
# WERROR=ON turns warnings into errors (CI).
WERROR ?= OFF
GENERATEUR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# ccache reuses objects across clones of the project (CI builds in a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: test run installer

installer:
	@bash outils/installer.sh

test: installer
	cmake -S . -B build/test $(GENERATEUR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
	  -DBRASTO_SANITIZE=ON -DBRASTO_TESTS=ON -DBRASTO_WERROR=$(WERROR)
	cmake --build build/test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

# The demo: a Release tree of its own, built to talk to the fake venue server on 127.0.0.1:$(PORT_DEMO)
# and to trust the test authority that server writes at start; a production build carries neither.
PORT_DEMO ?= 48443
DEMO := build/demo

run: installer
	cmake -S . -B $(DEMO) $(GENERATEUR) -DCMAKE_BUILD_TYPE=Release -DBRASTO_TESTS=OFF \
	  -DBRASTO_URL_SERVEUR=https://127.0.0.1:$(PORT_DEMO) -DBRASTO_AUTORITE=$(CURDIR)/$(DEMO)/demo/autorite.pem
	cmake --build $(DEMO) -j $(JOBS) --target brasto serveur-factice
	@bash outils/demo.sh $(DEMO) $(PORT_DEMO)
