/* Preloaded by bench/compare-peers.sh -s: fdatasync and fsync return at once,
   so that a run shows what the import costs without the wait for the disk
   that its crash-safe save ends with. Benchmarks only: a library written
   this way may be lost in a crash. */
int fdatasync(int fd)
{
    (void)fd;
    return 0;
}

int fsync(int fd)
{
    (void)fd;
    return 0;
}
