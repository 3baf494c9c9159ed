"""What every floor may use and that uses nothing of the package: refusals and their Russian reasons,
the answer stream, arguments, the words shared with the application, bounded JSON, the opening of a
file, child processes, the decode budget."""
