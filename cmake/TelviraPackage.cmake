# The two Debian packages, built by `cpack` (the `package` target) from the install components
# of TelviraInstall.cmake. Their library dependencies are computed by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME telvira)
set(CPACK_PACKAGE_VENDOR Brenmark)
set(CPACK_PACKAGE_CONTACT "Telvira developers <telvira@brenmark.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL telvira lab)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://telvira.brenmark.com/)

set(CPACK_DEBIAN_TELVIRA_PACKAGE_NAME telvira)
# The workbook readers and writers (dpkg-shlibdeps finds them too; named here so a build
# without them fails to package rather than ships without them).
set(CPACK_DEBIAN_TELVIRA_PACKAGE_DEPENDS "libzip4, libexpat1, libxlsxwriter4")
# Without a Japanese font the Japanese help text shows as empty boxes.
set(CPACK_DEBIAN_TELVIRA_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic")
set(CPACK_DEBIAN_TELVIRA_PACKAGE_SUGGESTS telvira-lab)
set(CPACK_COMPONENT_TELVIRA_DESCRIPTION
    "keeps a fleet of Orvo SIP desk phones in line with one configuration file
Telvira reads a configuration file (CSV, .xlsx or .ods) with one row per Orvo SIP
desk phone, checks every value and lists the phones. It pushes each phone's
settings, an internal phone book and an FDB table over the network, or sends a
firmware image to the phones through its loader Loadmule, and records every run
in an update log and a results table. telvira-cli does the same from scripts.")

set(CPACK_DEBIAN_LAB_PACKAGE_NAME telvira-lab)
set(CPACK_DEBIAN_LAB_PACKAGE_DEPENDS iproute2)
set(CPACK_DEBIAN_LAB_PACKAGE_RECOMMENDS telvira)
set(CPACK_COMPONENT_LAB_DESCRIPTION
    "simulated Orvo SIP phones and a network lab for Telvira
phonesim simulates a fleet of Orvo phones: the configuration and firmware
service, the discovery responder and fault modes. The lab scripts (in
/usr/lib/telvira/lab) run it in a pair of network namespaces, so that Telvira
can be tried against a fleet without touching a real network.")

include(CPack)
