# install_tool(), for the folder of each tool; a file of its own, so that every project
# that adds the tools' folders (the fuzz targets' too) has it.
include(GNUInstallDirs)

# Installs the program `tool` and its manual page (`tool`.1 of the current source folder),
# and on POSIX both once more under the lower-case name, as symbolic links to them, which
# is how commands are typed there. The links are made in the build tree and installed as
# they are, so that they are in install_manifest.txt with the rest.
function(install_tool tool)
  install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(NOT WIN32)
    string(TOLOWER ${tool} lower)
    set(links ${CMAKE_CURRENT_BINARY_DIR}/lower-case-names)
    file(MAKE_DIRECTORY ${links})
    file(CREATE_LINK ${tool} ${links}/${lower} SYMBOLIC)
    file(CREATE_LINK ${tool}.1 ${links}/${lower}.1 SYMBOLIC)
    install(FILES ${links}/${lower} DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${tool}.1 ${links}/${lower}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()
