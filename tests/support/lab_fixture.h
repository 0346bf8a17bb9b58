// What the lab tests share: the start of an in-process run, the lab's state folder, whole files,
// update logs without their time stamps, the rows of a fleet file that pass every check, and
// telvira-cli (or any program) started in a folder of its own.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

class Session;

// The start of a run of this process against the lab: the settings in dir/hkcu, the network
// layer started, dir the session's start directory. False when the network layer could not be
// started.
bool StartInProcessLab(Session& session, const std::filesystem::path& dir);
// Its end: the network layer stopped.
void EndInProcessLab();

// TELVIRA_LAB_STATE, where the lab's phones keep their state; empty outside the lab.
std::string LabStateDir();

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& path);

// Update log text with its time stamps ("YY.MM.DD hh:mm:ss") replaced by STAMP: the one thing
// that varies between two runs.
std::string WithoutStamps(const std::string& log);

// The 29 items of a phone that passes every check: MAC and address as given, Phone# 3000 + n,
// digest ID "ext<n>", password "pw<n>", "Update firmware" YES. Tests change the items they are
// about.
std::vector<std::string> LabPhoneItems(const std::string& mac, const std::string& address, int n);

// The items as one line of a configuration file (commas, CRLF).
std::string ConfigLine(const std::vector<std::string>& items);

// The number line and the heading line, then lines: a whole configuration file.
std::string ConfigFileText(const std::string& lines);

// Starts argv[0] with argv in dir (created), its stdout and stderr into the files "stdout" and
// "stderr" there. The child's pid, or -1.
pid_t SpawnInFolder(const std::filesystem::path& dir, std::vector<std::string> argv);
