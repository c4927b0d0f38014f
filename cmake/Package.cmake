# The Debian package: `cpack -G DEB` in a build folder (scripts/package does all of it).
# Everything lands under /usr: the programs and their read-only data in the program folder
# /usr/lib/<arch>/tunola, the command on the PATH, the desktop's menu entry, icons and file types.
include(GNUInstallDirs)

set(TUNOLA_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(TUNOLA_VERSION ${PROJECT_VERSION})
set(TUNOLA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tunola)

# The copyright file carries the fonts' licence whole, as a Debian copyright paragraph (blank lines
# become " ." and every line is indented).
file(READ ${CMAKE_SOURCE_DIR}/fonts/LICENSE font_license)
string(REGEX REPLACE "\n$" "" font_license "${font_license}")
string(REGEX REPLACE "\n\n" "\n.\n" font_license "${font_license}")
string(REGEX REPLACE "\n\n" "\n.\n" font_license "${font_license}")
string(REGEX REPLACE "\n" "\n " font_license " ${font_license}")
string(REGEX REPLACE "\n \n" "\n .\n" font_license "${font_license}")
set(TUNOLA_FONT_LICENSE "${font_license}")
configure_file(${CMAKE_SOURCE_DIR}/shell/install/copyright.in ${TUNOLA_PACKAGE_DIR}/copyright @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/shell/install/changelog.in ${TUNOLA_PACKAGE_DIR}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/shell/install/tunola.metainfo.xml
  ${TUNOLA_PACKAGE_DIR}/org.tunola.Tunola.metainfo.xml @ONLY)

# Debian wants the changelog and the manual page compressed, without a time stamp in the header.
find_program(TUNOLA_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${TUNOLA_PACKAGE_DIR}/changelog.gz
  COMMAND ${TUNOLA_GZIP} -9nc ${TUNOLA_PACKAGE_DIR}/changelog > ${TUNOLA_PACKAGE_DIR}/changelog.gz
  DEPENDS ${TUNOLA_PACKAGE_DIR}/changelog)
add_custom_command(OUTPUT ${TUNOLA_PACKAGE_DIR}/tunola.1.gz
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:tunola> -DVERSION=${PROJECT_VERSION}
          -DOUT=${TUNOLA_PACKAGE_DIR}/tunola.1 -P ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMAND ${TUNOLA_GZIP} -9nf ${TUNOLA_PACKAGE_DIR}/tunola.1
  DEPENDS tunola ${CMAKE_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Writing the manual page from tunola --help")
add_custom_target(tunola_package_files ALL
  DEPENDS ${TUNOLA_PACKAGE_DIR}/changelog.gz ${TUNOLA_PACKAGE_DIR}/tunola.1.gz)

install(FILES ${TUNOLA_PACKAGE_DIR}/copyright ${TUNOLA_PACKAGE_DIR}/changelog.gz
  DESTINATION ${TUNOLA_DOC_DIR})
install(FILES ${TUNOLA_PACKAGE_DIR}/tunola.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TUNOLA_PACKAGE_DIR}/org.tunola.Tunola.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tunola)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tunola developers")
set(CPACK_PACKAGE_CONTACT "The Tunola developers <maintainers@tunola.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "score editor for numbered musical notation (jianpu)")
set(CPACK_PACKAGE_DESCRIPTION "Tunola writes, plays, prints and transposes scores in numbered musical
notation (jianpu): scale degrees written as the digits 1 to 7, with underlines,
octave dots and dashes, lyrics with verses, slurs and marks. It shows chosen
voices on a five-line staff, exports PDF, pictures, MIDI and MusicXML, and
imports MIDI files and MusicXML from staff programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://tunola.org/)
# The libraries the programs and modules link, as dpkg-shlibdeps finds them; the rest are what
# they load by name at run time: the offscreen and X11 platform plugins, the General MIDI sound
# font, fonts for Chinese lyrics and the interface.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, timgm6mb-soundfont | fluid-soundfont-gm, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
