# Installation layout and the Debian package (CPack's DEB generator).
# scripts/package.sh builds the manual pages and runs CPack.
include(GNUInstallDirs)

# tamrix_release_time(VAR FORMAT): the release (TAMRIX_RELEASE_DATE and
# TAMRIX_RELEASE_TIME, UTC) written with string(TIMESTAMP)'s FORMAT.
function(tamrix_release_time var format)
  string(SUBSTRING ${TAMRIX_RELEASE_DATE} 0 4 y)
  string(SUBSTRING ${TAMRIX_RELEASE_DATE} 4 2 m)
  string(SUBSTRING ${TAMRIX_RELEASE_DATE} 6 2 d)
  string(SUBSTRING ${TAMRIX_RELEASE_TIME} 0 2 hh)
  string(SUBSTRING ${TAMRIX_RELEASE_TIME} 2 2 mm)
  # string(TIMESTAMP) formats the time SOURCE_DATE_EPOCH gives: the release's.
  set(had_epoch OFF)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(had_epoch ON)
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
  endif()
  execute_process(COMMAND date -u -d "${y}-${m}-${d} ${hh}:${mm}:00" +%s OUTPUT_VARIABLE epoch
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP text "${format}" UTC)
  if(had_epoch)
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  else()
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(TAMRIX_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)

foreach(program tamrix tamrixctl tamrix-printer-sim)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${TAMRIX_PACKAGING_DIR}/tamrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The file types (shared MIME database) and the AppStream description, which
# carries the version and release date of the build.
install(FILES ${TAMRIX_PACKAGING_DIR}/tamrix-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME tamrix.xml)
tamrix_release_time(TAMRIX_RELEASE_ISO_DATE "%Y-%m-%d")
configure_file(${TAMRIX_PACKAGING_DIR}/tamrix.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/metainfo/example.verlano.tamrix.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/metainfo/example.verlano.tamrix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TAMRIX_PACKAGING_DIR}/icons/tamrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${TAMRIX_PACKAGING_DIR}/icons/tamrix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME tamrix.png)
endforeach()
install(FILES ${TAMRIX_PACKAGING_DIR}/completion/tamrixctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The language files and the user manual are installed by data/CMakeLists.txt.

# Manual pages, compressed: tamrixctl's written by tamrixctl from its table of
# verbs, the others a written head with the program's --help text.
set(TAMRIX_MAN_PAGES)
foreach(program tamrix tamrixctl tamrix-printer-sim)
  if(TARGET ${program})
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    set(head ${TAMRIX_PACKAGING_DIR}/man/${program}.head)
    if(NOT EXISTS ${head})
      set(head "")
    endif()
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DHEAD=${head}
              -DOUT=${page} -DVERSION=${PROJECT_VERSION} -P ${TAMRIX_PACKAGING_DIR}/manpage.cmake
      DEPENDS ${program} ${head} ${TAMRIX_PACKAGING_DIR}/manpage.cmake
      VERBATIM)
    list(APPEND TAMRIX_MAN_PAGES ${page})
  endif()
endforeach()
add_custom_target(manpages ALL DEPENDS ${TAMRIX_MAN_PAGES})
install(FILES ${TAMRIX_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The one lintian remark that does not hold for this package (see the file).
install(FILES ${TAMRIX_PACKAGING_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME tamrix)

# Debian's documentation files: copyright and the compressed changelog.
# A native package (no Debian revision): the changelog is changelog.gz.
# Its entry is dated with the release (TAMRIX_RELEASE_DATE and _TIME), so that
# the package says the same release as the program and is the same whenever
# it is built.
set(VERSION ${PROJECT_VERSION})
tamrix_release_time(DATE "%a, %d %b %Y %H:%M:%S +0000")
configure_file(${TAMRIX_PACKAGING_DIR}/changelog ${CMAKE_BINARY_DIR}/debian-doc/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian-doc/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian-doc/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian-doc/changelog VERBATIM)
# The simulator's description, which its --help names, compressed as
# Debian's documentation is.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian-doc/tamrix-printer-sim.md.gz
  COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/sim/README.md > ${CMAKE_BINARY_DIR}/debian-doc/tamrix-printer-sim.md.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/sim/README.md VERBATIM)
add_custom_target(debian-doc ALL DEPENDS ${CMAKE_BINARY_DIR}/debian-doc/changelog.gz
                                         ${CMAKE_BINARY_DIR}/debian-doc/tamrix-printer-sim.md.gz)
install(FILES ${TAMRIX_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/debian-doc/changelog.gz
              ${CMAKE_BINARY_DIR}/debian-doc/tamrix-printer-sim.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tamrix)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Verlano AG")
set(CPACK_PACKAGE_CONTACT "Tamrix developers <tamrix@verlano.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print texts for the Tamrix egg-marking printers")
set(CPACK_PACKAGE_DESCRIPTION
    "Tamrix designs print texts for the Tamrix20 and Tamrix50 egg-marking inkjet\n"
    "printers, keeps them in groups of eight, sends them to the printer over a\n"
    "serial, USB or Bluetooth port and reads them back, and configures and\n"
    "diagnoses the printer. The package holds the application, the command-line\n"
    "tool tamrixctl and the simulated printer tamrix-printer-sim.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.verlano.example/tamrix")
# Dependencies come from the binaries (dpkg-shlibdeps), not from a list.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the printer dots are measured with.
# Besides the libraries: the fonts the printer dots are measured with and
# Qt's platform plugins (the desktop's window system).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins")
# F1 and the help menu open the manuals and web pages with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

# The package as a user gets it: built, unpacked, its contents, version, desktop
# files and hardening checked (packaging/package_test.sh).
if(TAMRIX_TESTS)
  add_test(NAME package_deb COMMAND bash ${TAMRIX_PACKAGING_DIR}/package_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(package_deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 RUN_SERIAL TRUE)
endif()
