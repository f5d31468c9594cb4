#pragma once

class ArchiveCalls;

// The check of every image the archive keeps against its hash, under a progress the user
// may stop; tells which readouts are damaged.
class ArchiveCheck
{
public:
    explicit ArchiveCheck(ArchiveCalls &calls);

    void checkArchive();

private:
    ArchiveCalls &m_calls;
};
