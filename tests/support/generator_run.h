// Runs the quarry-gen tool through a shell, as a user does, and reads back what it said.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace testsupport {

struct GeneratorRun {
    int status = -1;
    std::string out, err;
};

// Runs quarry-gen with the arguments from inside the scratch directory (a relative name
// lands there); its output and errors go to out.txt and err.txt there. With a time limit
// (seconds), a run that has not ended by then is killed and its status is 124.
inline GeneratorRun runGenerator(const ScratchDir& scratch, const std::vector<std::string>& arguments,
                                 int timeLimit = 0) {
    std::string command = "cd " + quoted(scratch.path()) + " && " +
                          (timeLimit > 0 ? "timeout -k 5 " + std::to_string(timeLimit) + " " : std::string()) +
                          quoted(QUARRY_BUILD_DIR "/bin/quarry-gen");
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    command += " >" + quoted(scratch.file("out.txt")) + " 2>" + quoted(scratch.file("err.txt")) + " </dev/null";
    const int raw = std::system(command.c_str());
    GeneratorRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readAll(scratch.file("out.txt"));
    run.err = readAll(scratch.file("err.txt"));
    return run;
}

}  // namespace testsupport
