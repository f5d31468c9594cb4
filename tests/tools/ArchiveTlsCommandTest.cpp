// ostrevik-dump on the archive of a real PostgreSQL server that takes TLS connections only
// (tools/pg-test-server.sh start-tls, named by OSTREVIK_TEST_PG_TLS): the address's
// sslmode=verify-full with its sslrootcert lets the server in only with the certificate made
// for its name by the authority the user trusts.
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace ostrevik::testing
{
namespace
{

namespace fs = std::filesystem;

std::string FileText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The server's folder; its own short path holds the socket.
fs::path ServerFolder()
{
    const char *named = std::getenv("OSTREVIK_TEST_PG_TLS");
    return named == nullptr ? fs::path() : fs::canonical(named);
}

std::string PercentEncoded(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

// The port of its TCP connections, also its socket's name.
std::string ServerPort()
{
    const std::string text = FileText(ServerFolder() / "port");
    return text.substr(0, text.find('\n'));
}

// SQL run over the socket as the server's superuser, outside the program.
ToolResult Psql(const std::string &sql)
{
    return RunTool("/usr/bin/psql", {"-h", ServerFolder().string(), "-p", ServerPort(), "-U",
                                     "postgres", "-d", "postgres", "-Atqc", sql});
}

// A database of the test's own on the server, made over its socket, and a folder for the
// tool's home: no root certificate of the machine's user is found there.
class ArchiveTlsCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(ServerFolder().empty()) << "OSTREVIK_TEST_PG_TLS names no server";
        static int tests = 0;
        m_database = "tls_" + std::to_string(::getpid()) + "_" + std::to_string(++tests);
        m_folder = fs::path(::testing::TempDir()) / m_database;
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "runtime");
        fs::permissions(m_folder / "runtime", fs::perms::owner_all);
        const ToolResult made = Psql("CREATE DATABASE " + m_database);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    void TearDown() override
    {
        Psql("DROP DATABASE IF EXISTS " + m_database);
        fs::remove_all(m_folder);
    }

    static fs::path certificate(const std::string &name) { return ServerFolder() / "tls" / name; }
    std::string address(const std::string &host, const fs::path &rootCertificate,
                        const std::string &mode = "verify-full") const
    {
        return "postgresql://postgres@" + host + ":" + ServerPort() + "/" + m_database +
               "?sslmode=" + mode + "&sslrootcert=" + PercentEncoded(rootCertificate.string());
    }
    ToolResult list(const std::string &address) const
    {
        return RunTool(OSTREVIK_DUMP_PATH, {"archive", "list", "--archive", address},
                       {"LC_ALL=C", "HOME=" + m_folder.string(),
                        "XDG_RUNTIME_DIR=" + (m_folder / "runtime").string()});
    }

    std::string m_database;
    fs::path m_folder;
};

struct TlsCase {
    const char *name;
    const char *mode;
    const char *host;
    const char *rootCertificate; // of the server's tls/ folder
    int exitCode;
    const char *error; // in what the tool says; empty when it connects
};

void PrintTo(const TlsCase &c, std::ostream *os)
{
    *os << c.name;
}

class ArchiveTlsCaseTest : public ArchiveTlsCommandTest,
                           public ::testing::WithParamInterface<TlsCase>
{
};

TEST_P(ArchiveTlsCaseTest, ConnectsOnlyToTheCertificateOfItsNameFromTheTrustedAuthority)
{
    const TlsCase &c = GetParam();
    const std::string to = address(c.host, certificate(c.rootCertificate), c.mode);
    const ToolResult r = list(to);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode == 0) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("Архив " + to + " недоступен: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArchiveTlsCaseTest,
    ::testing::Values(TlsCase{"by_address", "verify-full", "127.0.0.1", "ca.crt", 0, ""},
                      TlsCase{"by_name", "verify-full", "localhost", "ca.crt", 0, ""},
                      TlsCase{"other_authority", "verify-full", "127.0.0.1", "other-ca.crt", 1,
                              "certificate verify failed"},
                      TlsCase{"other_host_name", "verify-full", "127.0.0.2", "ca.crt", 1,
                              "does not match host name \"127.0.0.2\""},
                      // The server takes nothing in the clear: what connects above is TLS.
                      TlsCase{"in_the_clear", "disable", "127.0.0.1", "ca.crt", 1,
                              "no encryption"}),
    [](const auto &info) { return std::string(info.param.name); });

// The path of the root certificate is one value, whatever its characters: quotes and
// backslashes are no end of it, and what follows a quote is never an option of its own.
TEST_F(ArchiveTlsCommandTest, RootCertificatePathIsOneValueWhateverItHolds)
{
    const fs::path odd = m_folder / "it's a \\ folder" / "ca.crt";
    fs::create_directories(odd.parent_path());
    fs::copy_file(certificate("ca.crt"), odd);
    const ToolResult taken = list(address("127.0.0.1", odd));
    EXPECT_EQ(taken.exitCode, 0) << taken.err;

    // Read as options, this would trust the right authority on another database.
    const fs::path injected = certificate("ca.crt").string() + "' dbname='postgres";
    const ToolResult refused = list(address("127.0.0.1", injected));
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_NE(refused.err.find(injected.string()), std::string::npos) << refused.err;
}

} // namespace
} // namespace ostrevik::testing
