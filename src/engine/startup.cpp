#include "engine/startup.h"

#include "engine/log.h"

namespace vorrak {

int runGame(int, char*[]) {
    openLog();
    writeLogf(LogLevel::INFO, "Game Version {}.{}.{}", versionMajor, versionMinor, versionPatch);
    writeLog(LogLevel::INFO, "Exited cleanly");
    return 0;
}

}  // namespace vorrak
