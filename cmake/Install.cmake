# What `cmake --install` puts where, in three components that become the Debian packages of
# cmake/Packaging.cmake: "app" (the desktop app, its resources, default configuration, desktop
# entry, icon and AppStream metadata), "tools" (the content pipeline) and "server".
#
# Everything lands under the prefix: the programs find their files relative to their own folder
# (engine/core/InstallLayout.h), so the tree works under any prefix or unpacked root; the server
# package's /etc and /var places are made by its maintainer scripts, not by the install.
include(GNUInstallDirs)
set(ORVELLA_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/orvella)
set(_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(_gen ${CMAKE_BINARY_DIR}/packaging)

function(_orvella_install_docs component package)
  # Debian wants a copyright file and a compressed changelog in every package's doc folder.
  set(_doc ${CMAKE_INSTALL_DATADIR}/doc/${package})
  install(FILES ${_pkg}/copyright DESTINATION ${_doc} COMPONENT ${component})
  install(FILES ${_gen}/changelog.gz DESTINATION ${_doc} COMPONENT ${component})
endfunction()

# A compressed manual page for a program.
function(_orvella_install_man component program)
  configure_file(${_pkg}/man/${program}.1 ${_gen}/man/${program}.1 @ONLY)
  execute_process(COMMAND gzip -9nf ${_gen}/man/${program}.1)
  install(FILES ${_gen}/man/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT ${component})
endfunction()

configure_file(${_pkg}/changelog ${_gen}/changelog @ONLY)
# gzip -n: no name or time stamp, so the package's bytes repeat.
execute_process(COMMAND gzip -9nf ${_gen}/changelog)

if(TARGET orvella)
  install(TARGETS orvella RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
  _orvella_install_man(app orvella)
  # The source tree's resources (shaders are compiled into the program) and the ones the build
  # generates (interface pictures and sounds).
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${ORVELLA_INSTALL_DATA}/resources
    COMPONENT app PATTERN shaders EXCLUDE PATTERN shaders3d EXCLUDE)
  install(DIRECTORY ${ORVELLA_GENERATED_RESOURCES_DIR}/
    DESTINATION ${ORVELLA_INSTALL_DATA}/resources COMPONENT app PATTERN fonts EXCLUDE)
  # The built-in fonts are Debian's files, linked rather than copied (the package depends on
  # them): relative, as Debian wants links inside /usr, and computed at install time from the
  # prefix then in force (cpack stages with DESTDIR, cmake/Packaging.cmake), so a root unpacked
  # anywhere resolves them inside itself.
  foreach(_font default:ORVELLA_DEFAULT_FONT_FILE fallback:ORVELLA_FALLBACK_FONT_FILE)
    string(REPLACE ":" ";" _font "${_font}")
    list(GET _font 0 _resource)
    list(GET _font 1 _variable)
    if(${_variable})
      get_filename_component(_ext "${${_variable}}" LAST_EXT)
      install(CODE "
        set(_fonts \"\${CMAKE_INSTALL_PREFIX}/${ORVELLA_INSTALL_DATA}/resources/fonts\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${_fonts}\")
        file(RELATIVE_PATH _link \"\${_fonts}\" \"${${_variable}}\")
        message(STATUS \"Linking: \$ENV{DESTDIR}\${_fonts}/${_resource}${_ext} -> \${_link}\")
        file(CREATE_LINK \"\${_link}\" \"\$ENV{DESTDIR}\${_fonts}/${_resource}${_ext}\" SYMBOLIC)
        " COMPONENT app)
    endif()
  endforeach()
  # The default configuration, read when the user has none (src/config/ConfigPath.h).
  install(FILES ${PROJECT_SOURCE_DIR}/docs/orvella.example.json DESTINATION ${ORVELLA_INSTALL_DATA}
    RENAME orvella.json COMPONENT app)
  install(FILES ${_pkg}/org.orvella.Orvella.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
  install(FILES ${_pkg}/org.orvella.Orvella.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
  configure_file(${_pkg}/org.orvella.Orvella.metainfo.xml ${_gen}/org.orvella.Orvella.metainfo.xml
    @ONLY)
  install(FILES ${_gen}/org.orvella.Orvella.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
  _orvella_install_docs(app orvella)
endif()

set(_tools orvella-pack orvella-track orvella-demo-content)
set(_have_tools FALSE)
foreach(_tool IN LISTS _tools)
  if(TARGET ${_tool})
    install(TARGETS ${_tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
    _orvella_install_man(tools ${_tool})
    set(_have_tools TRUE)
  endif()
endforeach()
if(_have_tools)
  _orvella_install_docs(tools orvella-tools)
endif()

if(TARGET orvella-server)
  install(TARGETS orvella-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  _orvella_install_man(server orvella-server)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/server/demo/pages/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvella-server/pages COMPONENT server)
  # The template the package's postinst fills with this machine's own signing values; also the
  # example configuration.
  install(FILES ${_pkg}/orvella-server.json.in
    DESTINATION ${CMAKE_INSTALL_DATADIR}/orvella-server COMPONENT server)
  install(FILES ${_pkg}/orvella-server.json.in
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvella-server/examples
    RENAME orvella-server.json COMPONENT server)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/deploying.md ${PROJECT_SOURCE_DIR}/docs/server.md
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvella-server COMPONENT server)
  # Under the prefix: /usr/lib/systemd/system in the package (merged /usr on Debian 12).
  install(FILES ${_pkg}/orvella-server.service
    DESTINATION lib/systemd/system COMPONENT server)
  _orvella_install_docs(server orvella-server)
endif()
