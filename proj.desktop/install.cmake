# Installing the desktop game (cmake --install build --prefix PREFIX) and packaging it for Debian
# (cpack -G DEB in the build folder). The binary finds its resources in PREFIX/share/kobi.
include(GNUInstallDirs)

install(TARGETS kobi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${KOBI_RESOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kobi/Resources
        PATTERN ".tmp-*" EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/proj.desktop/kobi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/proj.desktop/kobi.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME io.github.kobi_game.kobi.metainfo.xml)
# The icons are drawn by the asset generator with the other pictures.
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${KOBI_RESOURCE_DIR}/kobi_icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME kobi.png)
endforeach()

set(CPACK_PACKAGE_NAME kobi)
set(CPACK_PACKAGE_VENDOR "Kobi")
set(CPACK_PACKAGE_CONTACT "Kobi developers <kobi@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling arcade shooter with an armed car")
set(CPACK_PACKAGE_DESCRIPTION "Kobi's armed car stands at the left of the screen while the road and the sky
scroll past; birds, witches, missiles, ground troops and seven monsters come at it.
Plays with the mouse, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the binary links, by Debian 12's package names (SDL 2.0.18 brought SDL_RenderGeometry).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libsdl2-2.0-0 (>= 2.0.18), libsdl2-image-2.0-0, libsdl2-ttf-2.0-0, libsdl2-mixer-2.0-0, libjansson4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
