# Installation and packages. On Linux the layout is Debian's for games
# (programs in games/, man pages in section 6, the xboard plugin file in the
# games plugin folder); the command a GUI runs is the launcher, which gives
# the engine its working folder, and the engine itself lies in lib/brennik.
# On Windows everything goes side by side into one folder for the zip.
#   cmake --install build/release [--prefix P]
#   (cd build/release && cpack -G DEB)
#   (cd build/windows-i686 && cpack -G ZIP)   needs -DBRENNIK_NATIVE_ENGINE

set(CPACK_PACKAGE_NAME brennik)
set(CPACK_PACKAGE_VENDOR "The Brennik developers")
set(CPACK_PACKAGE_CONTACT "The Brennik developers <maintainers@users.noreply.c-seed-5ffebf5d.example>" CACHE STRING
    "The package's maintainer, name and address")
# A build folder made before the project had its address keeps the old
# placeholder in its cache, which lintian rejects.
if(CPACK_PACKAGE_CONTACT STREQUAL "The Brennik developers <brennik@invalid>")
  set(CPACK_PACKAGE_CONTACT "The Brennik developers <maintainers@users.noreply.c-seed-5ffebf5d.example>" CACHE STRING
      "The package's maintainer, name and address" FORCE)
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and other chess GUIs")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/COPYING)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git" "/build/" "/match/" "/soak/")

if(WIN32)
  install(TARGETS brennik brennik-tool RUNTIME DESTINATION .)
  install(FILES README.md COPYING DESTINATION .)
  # The default configuration comes from the engine's own first start; a
  # cross build cannot run its programs, so a native build of the engine
  # writes it.
  set(BRENNIK_NATIVE_ENGINE "" CACHE FILEPATH
      "A native build of the engine, run once to write the default brennik.ini for the Windows package")
  if(BRENNIK_NATIVE_ENGINE)
    set(defaultIni ${CMAKE_BINARY_DIR}/package/brennik.ini)
    add_custom_command(OUTPUT ${defaultIni}
      COMMAND ${CMAKE_COMMAND} -DENGINE=${BRENNIK_NATIVE_ENGINE} -DOUTPUT=${defaultIni} -DNEWLINE=CRLF
              -P ${CMAKE_SOURCE_DIR}/cmake/default-ini.cmake
      DEPENDS ${BRENNIK_NATIVE_ENGINE} ${CMAKE_SOURCE_DIR}/cmake/default-ini.cmake
      COMMENT "Default brennik.ini from ${BRENNIK_NATIVE_ENGINE}")
    add_custom_target(default-ini ALL DEPENDS ${defaultIni})
    install(FILES ${defaultIni} DESTINATION .)
  else()
    install(CODE "message(FATAL_ERROR \"The Windows package needs its default brennik.ini: configure with -DBRENNIK_NATIVE_ENGINE=<a native build of brennik>\")")
  endif()
  set(CPACK_GENERATOR ZIP)
else()
  include(GNUInstallDirs)
  set(BRENNIK_INSTALL_GAMESDIR games CACHE STRING "Programs, under the prefix (Debian: games)")
  set(BRENNIK_INSTALL_ENGINEDIR lib/brennik CACHE STRING "The engine behind the launcher, under the prefix")
  set(BRENNIK_INSTALL_PLUGINDIR ${CMAKE_INSTALL_DATAROOTDIR}/games/plugins/xboard CACHE STRING
      "xboard's plugin folder, under the prefix")
  foreach(dir BRENNIK_INSTALL_GAMESDIR BRENNIK_INSTALL_ENGINEDIR)
    if(IS_ABSOLUTE "${${dir}}")
      message(FATAL_ERROR "${dir} must lie under the prefix: the launcher finds the engine from its own place")
    endif()
  endforeach()

  # The launcher knows the way from its folder to the engine's.
  file(RELATIVE_PATH BRENNIK_LAUNCHER_TO_ENGINE /prefix/${BRENNIK_INSTALL_GAMESDIR} /prefix/${BRENNIK_INSTALL_ENGINEDIR})
  configure_file(app/brennik-launcher.sh.in ${CMAKE_BINARY_DIR}/launcher/brennik @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  # The same launcher for the build folder, with the engine one folder up:
  # run/brennik starts the engine of this build ready to play, as the
  # installed command does, writing the default brennik.ini first.
  set(BRENNIK_LAUNCHER_TO_ENGINE ..)
  configure_file(app/brennik-launcher.sh.in ${CMAKE_BINARY_DIR}/run/brennik @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/brennik DESTINATION ${BRENNIK_INSTALL_GAMESDIR})
  install(TARGETS brennik-tool RUNTIME DESTINATION ${BRENNIK_INSTALL_GAMESDIR})
  install(TARGETS brennik RUNTIME DESTINATION ${BRENNIK_INSTALL_ENGINEDIR})
  install(FILES data/brennik.eng DESTINATION ${BRENNIK_INSTALL_PLUGINDIR})
  install(FILES README.md COPYING data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

  # The changelog, in Debian's form, installed compressed as a native
  # package keeps it; its latest entry must name this version.
  file(STRINGS data/changelog changelogTop LIMIT_COUNT 1)
  if(NOT changelogTop MATCHES "^brennik \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "data/changelog must begin with an entry for brennik (${PROJECT_VERSION}), not: ${changelogTop}")
  endif()
  set(changelogGz ${CMAKE_BINARY_DIR}/doc/changelog.gz)
  find_program(GZIP gzip)
  if(GZIP)
    add_custom_command(OUTPUT ${changelogGz}
      COMMAND ${GZIP} -9n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${changelogGz}
      DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog)
    add_custom_target(changelog ALL DEPENDS ${changelogGz})
    install(FILES ${changelogGz} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  else()
    install(FILES data/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
  endif()

  # The fixed-address link (CMakeLists.txt) is deliberate: lintian is told
  # why, so that it reports nothing else.
  if(BRENNIK_FIXED_ADDRESS)
    configure_file(data/lintian-overrides.in ${CMAKE_BINARY_DIR}/lintian/brennik @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/lintian/brennik DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
  endif()

  # Man pages carry the version; installed compressed, as Debian's are.
  find_program(GZIP gzip)
  set(manPages)
  foreach(page brennik.6 brennik-tool.6)
    configure_file(doc/${page} ${CMAKE_BINARY_DIR}/doc/${page} @ONLY)
    if(GZIP)
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/doc/${page}.gz
        COMMAND ${GZIP} -9n -c ${page} > ${page}.gz
        DEPENDS ${CMAKE_BINARY_DIR}/doc/${page}
        WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/doc)
      list(APPEND manPages ${CMAKE_BINARY_DIR}/doc/${page}.gz)
    else()
      list(APPEND manPages ${CMAKE_BINARY_DIR}/doc/${page})
    endif()
  endforeach()
  add_custom_target(man-pages ALL DEPENDS ${manPages})
  install(FILES ${manPages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS xboard)
  # The summary is the first line; this is the long text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brennik is a chess engine that a graphical chess interface starts and
drives with the xboard (WinBoard, CECP) protocol, in its first generation
or its second (protover 2: xboard, WinBoard, pychess), or with UCI (Scid,
chessx, gnome-chess, knights, Arena, Cute Chess). It ponders, analyses,
shows several best lines, plays from an opening book built with its
companion brennik-tool, and learns positions from game to game.
The package installs an xboard plugin file, so that xboard lists the
engine; each user's engine files live in ~/.local/share/brennik.")
endif()

include(CPack)
