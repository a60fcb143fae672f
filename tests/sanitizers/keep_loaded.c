/* Preloaded into every process of the sanitizer suite (scripts/sanitize):
 * libraries stay loaded until the process ends. The leak check runs after
 * the libraries' own dlclose() at exit; an unloaded library (the software GL
 * driver) would leave what it still owned unreachable and unnamed, reported
 * as a leak of an unknown module. */
int dlclose(void *handle)
{
    (void)handle;
    return 0;
}
