// A stand-in for the suite's well-path interpolator (sv_wellpath), written into a test's own
// directory for PATH. Header only.
#pragma once

#include <filesystem>
#include <fstream>

namespace testsupport {

// Writes bin/sv_wellpath: it writes its arguments one per line to $WELLPATH_ARGS, copies the
// input after -w, or the file $WELLPATH_SOURCE names when set (or writes "x y z" when there is
// none), to the path after -o unless $WELLPATH_NO_OUTPUT is set, and exits with $WELLPATH_EXIT
// (0 when unset). While the file $WELLPATH_FAIL_FILE names exists, it writes nothing and
// exits with the number that file holds, so that a test can make one run fail. With
// $WELLPATH_SWAP naming a folder, it first plays another user who may write the folder its
// input is in: it puts a file of the input's name into that folder, holding "not yours", then
// renames the input's folder to the same name with ".moved" added and puts a link to
// $WELLPATH_SWAP at its name. False when the script cannot be written.
inline bool writeWellPathStandIn(const std::filesystem::path& bin) {
    std::filesystem::create_directories(bin);
    std::ofstream script(bin / "sv_wellpath");
    script << "#!/bin/sh\n"
              ": > \"$WELLPATH_ARGS\"\n"
              "out=\n"
              "prev=\n"
              "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$WELLPATH_ARGS\"; "
              "[ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; done\n"
              "in=\n"
              "prev=\n"
              "for a in \"$@\"; do [ \"$prev\" = -w ] && in=\"$a\"; prev=\"$a\"; done\n"
              "if [ -n \"$WELLPATH_SWAP\" ]; then\n"
              "  case \"$in\" in */*) d=$(dirname \"$in\") ;; *) d=. ;; esac\n"
              "  d=$(cd \"$d\" && pwd -P)\n"
              "  mkdir -p \"$WELLPATH_SWAP\" && printf 'not yours\\n' > \"$WELLPATH_SWAP/$(basename \"$in\")\"\n"
              "  mv \"$d\" \"$d.moved\" && ln -s \"$WELLPATH_SWAP\" \"$d\"\n"
              "fi\n"
              "[ -n \"$WELLPATH_SOURCE\" ] && in=\"$WELLPATH_SOURCE\"\n"
              "if [ -n \"$WELLPATH_FAIL_FILE\" ] && [ -f \"$WELLPATH_FAIL_FILE\" ]; then exit \"$(cat \"$WELLPATH_FAIL_FILE\")\"; fi\n"
              "if [ -z \"$WELLPATH_NO_OUTPUT\" ]; then\n"
              "  if [ -f \"$in\" ]; then cp \"$in\" \"$out\"; else printf 'x y z\\n' > \"$out\"; fi\n"
              "fi\n"
              "exit \"${WELLPATH_EXIT:-0}\"\n";
    script.close();
    if (!script) return false;
    std::filesystem::permissions(bin / "sv_wellpath", std::filesystem::perms::owner_all);
    return true;
}

}  // namespace testsupport
