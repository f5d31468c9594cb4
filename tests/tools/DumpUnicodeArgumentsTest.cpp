// ostrevik-dump given Cyrillic file names and texts on its command line, as a Russian
// engineer types them: on Windows these reach the program only through the wide command
// line.
#include "RtfWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The -1 stands until a run ends by itself, so a tool that hangs, crashes or cannot start fails
// the tests' comparison with 0.
struct DumpRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

DumpRun RunDump(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(OSTREVIK_DUMP), arguments);
    DumpRun run;
    // False both when the tool never started and when it still runs after a minute. The caller
    // then gets -1 with empty texts, and the destructor of QProcess kills a tool that still runs.
    if (!process.waitForFinished(60000))
        return run;
    // After a crash exitCode() means nothing, so the exit status is asked first.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that does not open reads as empty, which fails the startsWith checks of the callers.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class DumpUnicodeArgumentsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void keyNamedInCyrillicOpens_data();
    void keyNamedInCyrillicOpens();
    void reportTakesCyrillicTextsAndFileName();
    void chartIsWrittenUnderACyrillicName();

private:
    QTemporaryDir m_folder;
    QString m_plainKey;
    QString m_cyrillicKey;
};

void DumpUnicodeArgumentsTest::init()
{
    QVERIFY(m_folder.isValid());
    const QString sample = QStringLiteral(OSTREVIK_SAMPLES) + u"/crane-partial.512"_qs;
    m_plainKey = m_folder.filePath(u"key.512"_qs);
    m_cyrillicKey = m_folder.filePath(u"ключ КБ-403 № 17.512"_qs);
    // init() runs before each test function and each data row while m_folder lives on, and
    // QFile::copy refuses to overwrite. Without the removal the second copy would fail. On the
    // first run there is nothing to remove, so the result is not looked at.
    QFile::remove(m_plainKey);
    QFile::remove(m_cyrillicKey);
    QVERIFY(QFile::copy(sample, m_plainKey));
    QVERIFY(QFile::copy(sample, m_cyrillicKey));
}

void DumpUnicodeArgumentsTest::keyNamedInCyrillicOpens_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("summary") << QStringList{u"summary"_qs};
    QTest::newRow("calibration") << QStringList{u"calibration"_qs};
    QTest::newRow("blocks csv") << QStringList{u"blocks"_qs, u"--format"_qs, u"csv"_qs};
}

// The same key under a plain name and under a Cyrillic one prints the same, by its full
// path and by its bare name in the current folder.
void DumpUnicodeArgumentsTest::keyNamedInCyrillicOpens()
{
    QFETCH(QStringList, options);
    const auto withKey = [&](const QString &key) {
        QStringList arguments = options;
        // The key goes right after the command: blocks --format csv becomes blocks KEY --format
        // csv. The row must hold at least the command. The insertion works on a copy, so options
        // stays as it was for the next call.
        arguments.insert(1, key);
        return arguments;
    };
    const DumpRun plain = RunDump(withKey(m_plainKey), m_folder.path());
    QCOMPARE(plain.exitCode, 0);
    // Two empty outputs would compare equal below and prove nothing.
    QVERIFY(!plain.out.isEmpty());
    // The bare name resolves because RunDump makes m_folder the working directory of the tool.
    for (const QString &key : {m_cyrillicKey, QFileInfo(m_cyrillicKey).fileName()}) {
        const DumpRun cyrillic = RunDump(withKey(key), m_folder.path());
        // The error text is compared before the exit code, so a failure shows what the tool said.
        QCOMPARE(QString::fromUtf8(cyrillic.err), QString());
        QCOMPARE(cyrillic.exitCode, 0);
        QCOMPARE(cyrillic.out, plain.out);
    }
}

void DumpUnicodeArgumentsTest::reportTakesCyrillicTextsAndFileName()
{
    const QString name = u"КБ-403 № 17"_qs;
    const QString signature = u"Ёлкин Щ.Ъ."_qs;
    const QString report = m_folder.filePath(u"отчёт по крану.rtf"_qs);
    const DumpRun run = RunDump({u"report1"_qs, m_cyrillicKey, u"--name"_qs, name,
                                 u"--signature"_qs, signature, u"--out"_qs, report},
                                m_folder.path());
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.exitCode, 0);
    const QByteArray rtf = ReadAll(report);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // RTF holds these letters as escapes, so the expected bytes come from the writer's own
    // escaping and not from the plain UTF-8 text.
    for (const QString &text : {name, signature})
        QVERIFY2(rtf.contains(QByteArray::fromStdString(
                     ostrevik::RtfWriter::escapeText(text.toStdString()))),
                 qPrintable(text));
}

void DumpUnicodeArgumentsTest::chartIsWrittenUnderACyrillicName()
{
    const QString picture = m_folder.filePath(u"график записей.png"_qs);
    const DumpRun run =
        RunDump({u"chart"_qs, u"records"_qs, m_cyrillicKey, u"--out"_qs, picture}, m_folder.path());
    QCOMPARE(QString::fromUtf8(run.err), QString());
    QCOMPARE(run.exitCode, 0);
    // The hex escape ends at P, which is no hex digit, so the literal is the four bytes that open
    // a PNG file.
    QVERIFY(ReadAll(picture).startsWith("\x89PNG"));
}

QTEST_GUILESS_MAIN(DumpUnicodeArgumentsTest)
#include "DumpUnicodeArgumentsTest.moc"
