# What `cmake --install` puts under the prefix: libCardivex.so, the public C headers
# (include/cardivex/) and the pkg-config file cardivex.pc, so that a C program builds with
#     cc prog.c $(pkg-config --cflags --libs cardivex)
include(GNUInstallDirs)

install(TARGETS Cardivex LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/cardivex DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

# The prefix is taken at install time (cmake --install --prefix), not at configure time: the
# first pass fills in the rest and leaves the prefix's placeholder for the second.
set(CARDIVEX_PC_PREFIX "@CARDIVEX_PC_PREFIX@")
configure_file(${CMAKE_SOURCE_DIR}/cmake/cardivex.pc.in ${CMAKE_BINARY_DIR}/cardivex.pc.in @ONLY)
install(CODE "
  set(CARDIVEX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  configure_file(\"${CMAKE_BINARY_DIR}/cardivex.pc.in\" \"${CMAKE_BINARY_DIR}/cardivex.pc\" @ONLY)
")
install(FILES ${CMAKE_BINARY_DIR}/cardivex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
