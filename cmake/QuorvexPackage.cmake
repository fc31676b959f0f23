# The packages, built by CPack from the install rules: a Debian package on Linux
# (`make package`), a zip on Windows (`make package-windows`). Name, version and summary come
# from project(); the project has no web site, so the packages name none.
set(QUORVEX_MAINTAINER "Quorvex developers <quorvex@users.noreply.invalid>")

set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Quorvex developers")
set(CPACK_PACKAGE_CONTACT ${QUORVEX_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "check and repair the CRC-16 sums of TOS ROM images")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

# A text of the repository as a Windows user's editor opens it: CR LF, named .txt.
function(quorvex_windows_text source name)
  configure_file(${PROJECT_SOURCE_DIR}/${source} ${PROJECT_BINARY_DIR}/package/${name} @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/package/${name} DESTINATION .)
endfunction()

# The license in the machine-readable form Debian reads: the holder from the license's
# copyright line, and its text indented, with "." for an empty line.
function(quorvex_debian_copyright output)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)\n\n(.*)" copyright_line "${license}")
  set(QUORVEX_COPYRIGHT ${CMAKE_MATCH_1})
  string(STRIP "${CMAKE_MATCH_2}" text)
  string(REPLACE "\n" "\n " text " ${text}")
  string(REPLACE "\n \n" "\n .\n" QUORVEX_LICENSE_TEXT "${text}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${output} @ONLY)
endfunction()

# The latest entry of the changelog is this version, dated in the form Debian reads.
function(quorvex_debian_changelog output)
  execute_process(COMMAND date -u -R -d "${QUORVEX_RELEASE_DATE} 12:00"
                  OUTPUT_VARIABLE QUORVEX_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${output}/changelog @ONLY)
  find_program(QUORVEX_GZIP gzip REQUIRED)
  execute_process(COMMAND ${QUORVEX_GZIP} -9nf ${output}/changelog COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME quorvex-${PROJECT_VERSION}-win64)
  # A README for Windows users of the two programs, not the developers' README.md.
  quorvex_windows_text(packaging/README-windows.txt.in README.txt)
  quorvex_windows_text(LICENSE LICENSE.txt)
  # The page, as `make web` builds it, in a folder of its own: `make package-windows` builds it
  # first.
  set(QUORVEX_PAGE_BUILD ${PROJECT_SOURCE_DIR}/build-web CACHE PATH
      "The build of the page that the zip carries")
  list(TRANSFORM QUORVEX_PAGE_FILES PREPEND ${QUORVEX_PAGE_BUILD}/ OUTPUT_VARIABLE page_files)
  install(FILES ${page_files} DESTINATION ${QUORVEX_PAGE_FOLDER})
else()
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quorvex)
  set(debian_docs ${PROJECT_BINARY_DIR}/package/debian)
  quorvex_debian_copyright(${debian_docs}/copyright)
  quorvex_debian_changelog(${debian_docs})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${debian_docs}/copyright
                ${debian_docs}/changelog.gz
          DESTINATION ${doc_dir})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quorvex)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Lines of at most 79 columns, as Debian's tools show them on a terminal.
  string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Quorvex checks, and where needed repairs, the CRC-16 control sums stored\n"
      "inside TOS ROM image files of 256 KB and 512 KB, for people who patch TOS\n"
      "and burn it into EPROMs. It understands every layout of the sums: one sum\n"
      "over a region, or one sum per byte lane of two or four interleaved chips, in\n"
      "normal or byte-swapped files. A repair changes only the bytes that hold the\n"
      "sums.\n"
      "\n"
      "The package holds quorvex, a window that logs every step, and quorvex-cli,\n"
      "which does the same from a shell or a script.")
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

include(CPack)
