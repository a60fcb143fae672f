/*
 * Empty versions of both calls, so Windows builds link without signal handling.
 */
#include "platform/TerminationSignals.h"

void InstallTerminationSignals(std::function<void()>)
{
}

void RemoveTerminationSignals()
{
}
