/*
 * Entry point; EngineProcess::Run does all the work, engine sub-processes included.
 */
#include "engine/Engine.Process.h"

int main(int argc, char *argv[])
{
    return EngineProcess::Run(argc, argv);
}
