# Installing the desktop game (cmake --install build --prefix PREFIX), taking it out again (the
# uninstall target) and packaging it for Debian (cpack -G DEB in the build folder). The binary
# finds its resources from its own prefix.
include(GNUInstallDirs)

# Who answers for the package: its Maintainer field, the copyright file and the changelog.
set(KOBI_MAINTAINER "Kobi developers <kobi-game@users.noreply.github.com>" CACHE STRING
    "Name and address of the package's maintainer")

# The binary goes where the system keeps games (PREFIX/games, on the PATH of Debian's users) for
# the system prefixes /usr and /usr/local, and into PREFIX/bin anywhere else (~/.local/bin). The
# pictures, sounds and fonts go to PREFIX/share/kobi for the system prefixes, and elsewhere to
# PREFIX/share/games/kobi: in ~/.local/share/kobi they would lie among the player's progress (the
# game's own data folder there). The prefix is only known at install time, so the choice is made
# then. Every generated file is installed but the contact sheet of all pictures, which is for
# looking at the assets.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\")
    set(kobi_bindir \"\${CMAKE_INSTALL_PREFIX}/games\")
    set(kobi_datadir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/kobi\")
  else()
    set(kobi_bindir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(kobi_datadir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/games/kobi\")
  endif()
  file(INSTALL DESTINATION \"\${kobi_bindir}\" TYPE EXECUTABLE FILES \"$<TARGET_FILE:kobi>\")
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${kobi_bindir}/kobi\")
  endif()
  file(INSTALL DESTINATION \"\${kobi_datadir}/Resources\" TYPE DIRECTORY FILES \"${KOBI_RESOURCE_DIR}/\"
       PATTERN \".tmp-*\" EXCLUDE PATTERN \"contact_sheet.png\" EXCLUDE)
")
# What an install put down (the build folder's install_manifest.txt), taken away again:
# cmake --build build --target uninstall.
add_custom_target(uninstall
                  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
                          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
                  VERBATIM)
install(FILES ${CMAKE_SOURCE_DIR}/proj.desktop/kobi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/proj.desktop/kobi.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME io.github.kobi_game.kobi.metainfo.xml)
# The icons are drawn by the asset generator with the other pictures.
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${KOBI_RESOURCE_DIR}/kobi_icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kobi.png)
endforeach()

# The copyright file, the changelog and the manual page, compressed as Debian keeps them (gzip
# -9n: no name or time inside, so the same sources give the same bytes).
set(kobi_doc_dir ${CMAKE_BINARY_DIR}/doc)
configure_file(${CMAKE_SOURCE_DIR}/proj.desktop/debian/copyright.in ${kobi_doc_dir}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/proj.desktop/debian/changelog.in ${kobi_doc_dir}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/proj.desktop/debian/kobi.6.in ${kobi_doc_dir}/kobi.6 @ONLY)
foreach(doc changelog kobi.6)
  add_custom_command(OUTPUT ${kobi_doc_dir}/${doc}.gz
                     COMMAND gzip -9nkf ${kobi_doc_dir}/${doc}
                     DEPENDS ${kobi_doc_dir}/${doc} VERBATIM)
  list(APPEND kobi_docs ${kobi_doc_dir}/${doc}.gz)
endforeach()
add_custom_target(kobi_docs ALL DEPENDS ${kobi_docs})
install(FILES ${kobi_doc_dir}/copyright ${kobi_doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${kobi_doc_dir}/kobi.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_PACKAGE_NAME kobi)
set(CPACK_PACKAGE_VENDOR "Kobi")
set(CPACK_PACKAGE_CONTACT "${KOBI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling arcade shooter with an armed car")
set(CPACK_PACKAGE_DESCRIPTION "Kobi's armed car stands at the left of the screen while the road and
the sky scroll past; birds, witches, missiles, ground troops and seven
monsters come at it. Aim the turret, fire the cannon and rockets, earn
coins, buy upgrades and drive as far as you can.
Plays with the mouse, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends as dpkg-shlibdeps finds it from the libraries the binary links and the symbols it uses
# (with their lowest versions).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
