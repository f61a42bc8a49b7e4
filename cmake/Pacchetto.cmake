# The Debian package: what it installs beside the three programs (their install() lines are in
# their own folders), and CPack's DEB generator over it. scripts/package.sh builds the target
# "pacchetto-dati" first, then runs cpack; an ordinary build makes none of this.
set(TELVAR_DATI ${CMAKE_INSTALL_DATADIR}/telvar-effetti)
set(TELVAR_DOC ${CMAKE_INSTALL_DATADIR}/doc/telvar-effetti)
set(P ${CMAKE_SOURCE_DIR}/packaging)
set(G ${CMAKE_BINARY_DIR}/pacchetto)

# Man pages: help2man over the built programs' --help, with the hand-written sections of
# packaging/man, so they say what --help says; the version is the project's. Compressed as
# Debian wants them.
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)
set(PAGINE_MAN)
foreach(prog telvar-effetti telvar-cbi telvar-menu)
  add_custom_command(OUTPUT ${G}/man/${prog}.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${G}/man
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
            ${HELP2MAN} --no-info --no-discard-stderr --section=1 --version-string=${PROJECT_VERSION}
            --include=${P}/man/${prog}.h2m --output=${G}/man/${prog}.1
            $<TARGET_FILE:${prog}>
    COMMAND ${GZIP} -9nf ${G}/man/${prog}.1
    DEPENDS ${prog} ${P}/man/${prog}.h2m
    COMMENT "Man page of ${prog}" VERBATIM)
  list(APPEND PAGINE_MAN ${G}/man/${prog}.1.gz)
endforeach()

# The demo's help file, compiled as scripts/demo.sh does (chmcmd, package fp-utils).
find_program(CHMCMD chmcmd)
file(GLOB TELVAR_AIUTO CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/demo/aiuto/*)
add_custom_command(OUTPUT ${G}/aiuto/telvar-effetti.chm
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${G}/aiuto
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/demo/aiuto ${G}/aiuto
  COMMAND ${CMAKE_COMMAND} -E chdir ${G}/aiuto ${CHMCMD} telvar-effetti.hhp
  DEPENDS ${TELVAR_AIUTO}
  COMMENT "Help file of the demo" VERBATIM)

# The files that carry the version get it from project().
configure_file(${P}/it.telvar.effetti.metainfo.xml.in ${G}/it.telvar.effetti.metainfo.xml @ONLY)
configure_file(${P}/changelog.in ${G}/changelog @ONLY)
# The changelog, compressed as Debian wants it.
add_custom_command(OUTPUT ${G}/doc/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${G}/changelog ${G}/doc/changelog
  COMMAND ${GZIP} -9nf ${G}/doc/changelog
  DEPENDS ${G}/changelog VERBATIM)

add_custom_target(pacchetto-dati DEPENDS ${PAGINE_MAN} ${G}/aiuto/telvar-effetti.chm ${G}/doc/changelog.gz)

install(FILES ${PAGINE_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 OPTIONAL)
install(FILES ${P}/it.telvar.effetti.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${P}/telvar-effetti.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${G}/it.telvar.effetti.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${P}/telvar-cbi.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME telvar-cbi)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/schema/ DESTINATION ${TELVAR_DATI}/schema)
install(FILES ${CMAKE_SOURCE_DIR}/demo/valori-demo.ini ${CMAKE_SOURCE_DIR}/demo/telvar.ini
  ${CMAKE_SOURCE_DIR}/demo/comune.ini DESTINATION ${TELVAR_DATI}/demo)
install(FILES ${G}/aiuto/telvar-effetti.chm DESTINATION ${TELVAR_DATI}/aiuto OPTIONAL)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/clerk-guide.md
  ${CMAKE_SOURCE_DIR}/docs/admin-guide.md DESTINATION ${TELVAR_DOC})
install(FILES ${P}/copyright ${G}/doc/changelog.gz DESTINATION ${TELVAR_DOC} OPTIONAL)

# The package takes the programs scripts/package.sh built: installing builds nothing else.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvar-effetti)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_PACKAGE_CONTACT "Telvar IT <it@telvar.example>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bank receipts file and bills list of the Telvar suite")
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The receivables office's companion to the Telvar accounting suite: it writes
the bank file of a batch of receivables (fixed-width CBI RiBa/RID records or
the SEPA Direct Debit XML), numbers the receivables in the company database,
lists the data a bank would refuse, and prints the bills list. Reports go to
a printer, a screen preview, PDF, text/CSV/xlsx files or e-mail.

The package holds the forms (telvar-effetti), the command-line workers
(telvar-cbi) and a stand-in for the suite's menu (telvar-menu).")
# Loaded at run time, so not seen in the binaries: the Qt database drivers, the libraries of
# the features loaded on first use (printing, mail, workbooks, help files), the fonts the
# reports are drawn with and Qt's own translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-odbc, libodbc2, libcups2, libcurl4, libxlsxwriter4, libchm1, fonts-liberation, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "tdsodbc, libxml2-utils, alsa-utils, cups")
include(CPack)
