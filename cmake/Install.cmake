# What `cmake --install` puts under the prefix: libCardivex.so, the public C headers
# (include/cardivex/) and the pkg-config file cardivex.pc, so that a C program builds with
#     cc prog.c $(pkg-config --cflags --libs cardivex)
# and runs without LD_LIBRARY_PATH (outside /usr the link records the library folder as the
# program's run path).  libVarisort.so goes beside libCardivex.so, where libCardivex looks for it
# first (install rule in CMakeLists.txt), and the script module into lib/node_modules/cardivex
# (frontend/script/CMakeLists.txt).
include(GNUInstallDirs)

install(TARGETS Cardivex LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/cardivex DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

# The prefix is taken at install time (cmake --install --prefix), not at configure time: the
# first pass fills in the rest and leaves the prefix's placeholder for the second.
set(CARDIVEX_PC_PREFIX "@CARDIVEX_PC_PREFIX@")
set(CARDIVEX_PC_RPATH "@CARDIVEX_PC_RPATH@")
configure_file(${CMAKE_SOURCE_DIR}/cmake/cardivex.pc.in ${CMAKE_BINARY_DIR}/cardivex.pc.in @ONLY)
install(CODE "
  set(CARDIVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  set(CARDIVEX_PC_RPATH \"\")
  if(NOT CARDIVEX_PC_PREFIX STREQUAL \"/usr\")
    set(CARDIVEX_PC_RPATH \"-Wl,-rpath,\\\${libdir} \")
  endif()
  configure_file(\"${CMAKE_BINARY_DIR}/cardivex.pc.in\" \"${CMAKE_BINARY_DIR}/cardivex.pc\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/cardivex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
