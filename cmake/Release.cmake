# The release folder, <build>/release: the signed images, the certificate they
# are signed with (PEM and DER), a sample startup.nsh, how to put it all on a
# USB stick with the guides, the Authenticode hashes of earlier shell-less
# images for dbx, and SHA256SUMS over all of it. Never
# a private key. It is made afresh from its inputs whenever one changes, so
# nothing stale stays in it.
set(KELMTRAX_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)

set(ReleaseFiles)
foreach(Image IN LISTS KELMTRAX_EFI_IMAGES)
  list(APPEND ReleaseFiles ${CMAKE_BINARY_DIR}/signed/${Image}.efi)
endforeach()
list(APPEND ReleaseFiles ${KELMTRAX_SIGNED_CERT} ${KELMTRAX_SIGNED_CERT_DER}
     ${CMAKE_SOURCE_DIR}/release/README.txt ${CMAKE_SOURCE_DIR}/release/earlier-images.sha256
     ${CMAKE_SOURCE_DIR}/docs/real-hardware.md
     ${CMAKE_SOURCE_DIR}/docs/without-a-shell.md)
set(ReleaseScripts ${CMAKE_SOURCE_DIR}/release/startup.nsh)

# Lists travel to the script joined with '|': a ';' would split the argument.
string(REPLACE ";" "|" FileArgument "${ReleaseFiles}")
string(REPLACE ";" "|" ScriptArgument "${ReleaseScripts}")
add_custom_command(
  OUTPUT ${KELMTRAX_RELEASE_DIR}/SHA256SUMS
  COMMAND ${CMAKE_COMMAND} -DRELEASE_DIR=${KELMTRAX_RELEASE_DIR} -DFILES=${FileArgument}
          -DSHELL_SCRIPTS=${ScriptArgument} -P ${CMAKE_SOURCE_DIR}/cmake/AssembleRelease.cmake
  DEPENDS ${ReleaseFiles} ${ReleaseScripts} ${CMAKE_SOURCE_DIR}/cmake/AssembleRelease.cmake
  COMMENT "Assembling the release folder ${KELMTRAX_RELEASE_DIR}"
  VERBATIM)
add_custom_target(release_folder ALL DEPENDS ${KELMTRAX_RELEASE_DIR}/SHA256SUMS)
