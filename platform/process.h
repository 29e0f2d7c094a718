// Child processes.
//
// A child is started from the full path of its program and an argument vector, never
// through a shell and never by a search of the current directory: the caller finds the
// program first (locateProgram in data/sv_alloc.h). Its exit status decides success.
#pragma once

#include <string>
#include <vector>

// Starts the program at path (it must contain a '/') with the arguments (argument 0 included;
// when arguments is empty, the path is argument 0). Standard input, output and error are
// inherited. With a directory, the child starts in it (the caller's own directory is left as
// it is). The process id (above 0), or -1 with platformLastProcessError set.
int platformStartProcess(const std::string& path, const std::vector<std::string>& arguments,
                         const std::string& directory = std::string());
// As platformStartProcess, with the child's working directory the directory held open at
// directoryDescriptor (fchdir): what is renamed over that directory's name meanwhile is not
// where the child works. -1 (platformLastProcessError) when it cannot start.
int platformStartProcessIn(const std::string& path, const std::vector<std::string>& arguments,
                           int directoryDescriptor);
// Waits for the child to end. Its exit status (0..255), 128 + the signal number when a
// signal ended it, or -1 when the id is not a child of ours.
int platformWaitProcess(int processId);
// The exit status when the child has ended (it is then reaped), -2 while it runs, -1 when
// the id is not a child of ours.
int platformPollProcess(int processId);
// Asks the child to end (SIGTERM), kills it (SIGKILL) when it has not ended two seconds
// later, and reaps it.
void platformTerminateProcess(int processId);
// Starts the program and waits: its exit status, or -1 when it could not be started.
int platformRunProcess(const std::string& path, const std::vector<std::string>& arguments);
// platformStartProcessIn and wait: its exit status, or -1 when it could not be started.
int platformRunProcessIn(const std::string& path, const std::vector<std::string>& arguments, int directoryDescriptor);
// The id of this process.
int platformProcessId();
// Why the last start failed ("" when none).
const std::string& platformLastProcessError();
