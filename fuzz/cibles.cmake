# The fuzz targets, one source each in fuzz/cibles/ with its committed corpus in fuzz/corpus/<target>/.
# Included by the fuzzing build (fuzz/CMakeLists.txt, clang and libFuzzer) and by the ordinary test
# build, which replays each corpus with fuzz/rejouer.cpp.
set(BRASTO_FUZZ_DOSSIER ${CMAKE_CURRENT_LIST_DIR})
set(BRASTO_FUZZ_CIBLES reponse_api modeles resultat_operation file_operations imprimantes tickets dates canonique)

# brasto_fuzz_executable(<executable> <target> <extra sources or libraries...>): the target's entry
# point with the shared fuzz helpers (compiled once for all targets), linked to the core and printing.
function(brasto_fuzz_executable executable cible)
  if(NOT TARGET fuzz_commun)
    add_library(fuzz_commun OBJECT
                ${BRASTO_FUZZ_DOSSIER}/commun/fuzz.cpp ${BRASTO_FUZZ_DOSSIER}/commun/fuzz.h
                ${BRASTO_FUZZ_DOSSIER}/commun/reseau_factice.cpp ${BRASTO_FUZZ_DOSSIER}/commun/reseau_factice.h)
    set_target_properties(fuzz_commun PROPERTIES AUTOMOC OFF)
    target_include_directories(fuzz_commun PUBLIC ${BRASTO_FUZZ_DOSSIER})
    target_link_libraries(fuzz_commun PUBLIC impression noyau Qt6::Core Qt6::Network QCoro6::Core)
  endif()
  add_executable(${executable} ${BRASTO_FUZZ_DOSSIER}/cibles/${cible}.cpp)
  set_target_properties(${executable} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${executable} PRIVATE fuzz_commun ${ARGN})
endfunction()
