// The subcommands of telvira-cli. Each gets its own name as argv[0] and the arguments after
// it, and returns the process exit status (64 for a usage error).
#pragma once

int RunCheckCommand(int argc, char** argv);
int RunPushCommand(int argc, char** argv);
int RunDiffCommand(int argc, char** argv);
int RunRestoreCommand(int argc, char** argv);
int RunDiscoverCommand(int argc, char** argv);
int RunFirmwareCommand(int argc, char** argv);
int RunPullCommand(int argc, char** argv);
int RunConvertCommand(int argc, char** argv);
