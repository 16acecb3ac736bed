# The two commands of the README: `make test` and `make run`. Both install what is missing first.
JOBS ?= $(shell nproc)
# WERROR=ON turns warnings into errors (CI).
WERROR ?= OFF
# Sources per unity batch in `make test`: larger batches parse the headers and generate their inline
# code fewer times (a batch of 16 test files costs 0.8 times two batches of 8).
UNITE_TAILLE ?= 16
GENERATEUR := $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
# ccache reuses objects across clones of the project (CI builds in a fresh clone).
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

.PHONY: test run fenetre service installer fuzz fuzz-arbre marche

installer:
	@bash outils/installer.sh

CONFIG_TEST = cmake -S . -B build/test $(GENERATEUR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1" \
	  -DBRASTO_SANITIZE=ON -DBRASTO_UB_PIEGE=ON -DBRASTO_TESTS=ON -DBRASTO_WERROR=$(WERROR) -DBRASTO_UNITE=ON \
	  -DBRASTO_UNITE_TAILLE=$(UNITE_TAILLE)

# Besides the tests, every source of a unity batch is compiled alone, syntax only, with its batch's
# flags (outils/sources_seules.cmake), so that a missing include cannot hide in a batch; and one fuzz
# target is built with clang (see `fuzz`), so that the fuzzing build cannot break unseen.
test: installer fuzz-arbre
	$(CONFIG_TEST)
	cmake --build build/test -j $(JOBS)
	cmake -DARBRE=build/test -DJOBS=$(JOBS) -P outils/sources_seules.cmake
	cmake --build build/fuzz -j $(JOBS) --target fuzz_canonique
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j $(JOBS)

# Random walks over the screens, each checked frame compared with one made afresh: GRAINE seeds every
# walk, PAS is the number of steps of each (of the walk at each point of a gallery, for the galleries). Differences land in build/test/galerie/marche-*.
GRAINE ?= 1
PAS ?= 2000
marche: installer
	$(CONFIG_TEST)
	cmake --build build/test -j $(JOBS) --target tests_application tests_kit
	cd build/test && for p in tests_application tests_kit; do \
	  QT_QPA_PLATFORM=offscreen BRASTO_MARCHE_GRAINE=$(GRAINE) BRASTO_MARCHE_PAS=$(PAS) \
	  ./tests/$$p --gtest_filter='*Marche*' --gtest_also_run_disabled_tests || exit 1; done

# The demo: a Release tree of its own, built to talk to the fake venue server on 127.0.0.1:$(PORT_DEMO)
# and to trust the test authority that server keeps in its folder; a production build carries neither.
# The venue's relay box listens on PORT_BOITIER_DEMO, kept from run to run as the devices keep its address.
PORT_DEMO ?= 48443
PORT_BOITIER_DEMO ?= 48444
DEMO := build/demo

run: installer
	cmake -S . -B $(DEMO) $(GENERATEUR) -DCMAKE_BUILD_TYPE=Release -DBRASTO_TESTS=OFF \
	  -DBRASTO_URL_SERVEUR=https://127.0.0.1:$(PORT_DEMO) -DBRASTO_AUTORITE=$(CURDIR)/$(DEMO)/demo/autorite.pem \
	  -DBRASTO_URL_PORTAIL=https://127.0.0.1:$(PORT_DEMO)/portail -DBRASTO_ADRESSE_PUBLIQUE=127.0.0.1:$(PORT_DEMO)
	cmake --build $(DEMO) -j $(JOBS) --target brasto serveur-factice
	@bash outils/demo.sh $(DEMO) $(PORT_DEMO) $(PORT_BOITIER_DEMO)

# A whole shift of the demo venue under faults (tests/service), in a Release tree of its own so that
# the devices' memory is their own: `make service GRAINE=7 HEURES=12` (about 2 000 orders for 12 h).
GRAINE ?= 1
HEURES ?= 12
service: installer
	cmake -S . -B build/service $(GENERATEUR) -DCMAKE_BUILD_TYPE=Release -DBRASTO_TESTS=ON
	cmake --build build/service -j $(JOBS) --target quart-de-service
	cd build/service/tests/service && QT_QPA_PLATFORM=offscreen ./quart-de-service --graine $(GRAINE) \
	  --heures $(HEURES) --dossier quart

# One more device window against the running demo, with its own data folders (outils/fenetre.sh).
fenetre:
	@bash outils/fenetre.sh $(DEMO)

# Fuzzing: the libFuzzer targets of the core and printing, built with clang in build/fuzz, each run
# for DUREE seconds from its committed corpus (fuzz/corpus/<target>). CIBLES picks some targets,
# FUZZ_JOBS runs that many workers per target. New inputs land in build/fuzz/corpus/<target>, crashes
# in build/fuzz/trouvailles/<target>.
DUREE ?= 60
FUZZ_JOBS ?= 1
CIBLES ?=
# (clang 14 cannot assemble coroutines instrumented for both coverage and -fsanitize=function.)
FUZZ_DRAPEAUX := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr,function \
  -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only -Wno-error

fuzz-arbre: installer
	cmake -S . -B build/fuzz $(GENERATEUR) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CXX_FLAGS="$(FUZZ_DRAPEAUX)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
	  -DBRASTO_TESTS=OFF -DBRASTO_FUZZ=ON -DBRASTO_UNITE=ON -DBRASTO_UNITE_TAILLE=$(UNITE_TAILLE)

fuzz: fuzz-arbre
	cmake --build build/fuzz -j $(JOBS) --target fuzz_cibles
	@bash fuzz/lancer.sh build/fuzz $(DUREE) $(FUZZ_JOBS) $(CIBLES)
