// The bank file's code page and the tone of the message window, as bytes.
#include "Gen.h"

#include <QTest>
#include <QtEndian>

class TstWindows1252 : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a string with the bytes it must encode to: characters in the code page become
    // their single byte, letters outside it lose their accent, and anything else becomes '?'.
    void codifica_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QByteArray>("byte");
        QTest::newRow("ascii") << "ABC 123" << QByteArray("ABC 123");
        QTest::newRow("latin1") << QStringLiteral("àèéìòù") << QByteArray("\xE0\xE8\xE9\xEC\xF2\xF9");
        QTest::newRow("euro e virgolette") << QStringLiteral("€‘’“”–") << QByteArray("\x80\x91\x92\x93\x94\x96");
        QTest::newRow("Š Ž œ") << QStringLiteral("ŠŽœŸ") << QByteArray("\x8A\x8E\x9C\x9F");
        // ő and Ő are outside the code page, so they drop to their bare letters, unlike the ó kept
        // in the Polish row.
        QTest::newRow("ungherese") << QStringLiteral("Erdős Ő") << QByteArray("Erdos O");
        QTest::newRow("rumeno") << QStringLiteral("Ștefănescu") << QByteArray("Stefanescu");
        QTest::newRow("polacco") << QStringLiteral("Łódź")
                                 << QByteArray("L\xF3"
                                               "dz"); // ó is in the code page
        QTest::newRow("ceco") << QStringLiteral("Dvořák") << QByteArray("Dvor\xE1k");
        QTest::newRow("greco") << QStringLiteral("Ωmega") << QByteArray("?mega");
        QTest::newRow("cinese") << QStringLiteral("公司") << QByteArray("??");
        // The emoji is two UTF-16 units, so it yields two '?' and the result stays four bytes, one
        // per unit of the QString.
        QTest::newRow("fuori BMP") << QStringLiteral("a😀b") << QByteArray("a??b");
    }
    void codifica()
    {
        QFETCH(QString, testo);
        QFETCH(QByteArray, byte);
        const QByteArray r = Gen::CodificaWindows1252(testo);
        QCOMPARE(r, byte);
        // Exactly one byte per UTF-16 unit, never more or fewer. This is what keeps fixed-width
        // records at their width.
        QCOMPARE(r.size(), testo.size());
    }

    // A 120-character record stays 120 bytes whatever characters it holds.
    void recordResta120()
    {
        // The first 3 characters plus the text padded to 117 give 120 units. The Polish, Romanian
        // and Chinese letters must each still come out as a single byte.
        const QString record = QStringLiteral(" 14")
            + QStringLiteral("Kovács Ödön Łukasz Ștefan 公司 ").leftJustified(117, QLatin1Char(' '));
        QCOMPARE(record.size(), 120);
        QCOMPARE(Gen::CodificaWindows1252(record).size(), 120);
    }

    // Every byte reads and writes back unchanged (settings files keep their bytes).
    void andataRitorno()
    {
        QByteArray tutti;
        for (int i = 0; i < 256; ++i)
            tutti.append(static_cast<char>(i));
        // All 256 byte values, decoded and encoded again, must return the same bytes. The next
        // check shows the decoder reads that byte as the euro sign rather than as Latin-1.
        QCOMPARE(Gen::CodificaWindows1252(Gen::DecodificaWindows1252(tutti)), tutti);
        QCOMPARE(Gen::DecodificaWindows1252("\x80"), QStringLiteral("€"));
    }

    void tono()
    {
        const QByteArray wav = Gen::SintetizzaTono(1000, 20);
        const int n = 20 * 11025 / 1000 + 1; // i from 0 to 220.5 -> 221 samples
        // A 44-byte header comes first, then one byte per sample.
        QCOMPARE(wav.size(), 44 + n);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF size counts everything after its own 8 bytes: the other 36 header bytes plus
        // the samples, so 36 + 221 = 257.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(36 + n));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 16), quint32(16));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1)); // mono
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(11025));
        // The byte rate equals the sample rate because each mono 8-bit sample is one byte. The
        // next two fields are block align 1 and 8 bits per sample.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 28), quint32(11025));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 32), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(8));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        // The data chunk length is the sample count itself.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(n));
        // Read as unsigned because 8-bit PCM stores the zero level as 128, which is why sample 0
        // of a sine is 128.
        auto campione = [&](int i) { return static_cast<quint8>(wav.at(44 + i)); };
        QCOMPARE(campione(0), quint8(128));
        for (int i : { 1, 2, 3, 7, 100, 220 })
            QCOMPARE(campione(i), quint8(static_cast<int>((std::sin(2 * M_PI * 1000 * i / 11025.0) + 1) * 128)));
        // 500 ms at 11025 Hz: 5512.5 -> 5513 samples
        QCOMPARE(Gen::SintetizzaTono(440, 500).size(), 44 + 5513);
    }
};

// Encoding and tone synthesis need only a core application, without any GUI.
QTEST_GUILESS_MAIN(TstWindows1252)
#include "tst_windows1252.moc"
