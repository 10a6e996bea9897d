// The role password stored for the machine: encrypted in the registry,
// never there in the clear; read back by the session when the setting is
// absent, the setting winning; a stored value this machine cannot open is
// refused with the way to store it again.

#include "EnvOverride.h"
#include "ErrorOf.h"
#include "GlobalLibrary.h"
#include "RoleSecretStore.h"

#include <QTest>

#include <windows.h>

namespace {

const wchar_t kKey[] = L"Software\\NeoGrid Reridedi";

// Reads the value straight from the registry, past RoleSecretStore, so that the tests see the
// bytes as they lie there. A missing key, a failed query or a value over 4096 bytes gives an empty
// array.
QByteArray storedBytes()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return QByteArray();
    QByteArray bytes(4096, '\0');
    DWORD size = DWORD(bytes.size());
    const LSTATUS status = RegQueryValueExW(key, L"SenhaPapel", nullptr, nullptr, reinterpret_cast<BYTE *>(bytes.data()), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? bytes.left(int(size)) : QByteArray();
}

// Puts bytes in place without encrypting them. When the key cannot be opened, QCOMPARE fails the
// test and leaves before the null key is used.
void storeBytes(const QByteArray &bytes)
{
    HKEY key = nullptr;
    QCOMPARE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key), LSTATUS(ERROR_SUCCESS));
    RegSetValueExW(key, L"SenhaPapel", 0, REG_BINARY, reinterpret_cast<const BYTE *>(bytes.constData()), DWORD(bytes.size()));
    RegCloseKey(key);
}

} // namespace

class RoleSecretStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, failed ones included, so no password outlives
    // its test. A key that is not there is no failure: the result is ignored.
    void cleanup() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_64KEY, 0); }

    void storedEncryptedAndReadBack()
    {
        const EnvOverride unset("NEOGRID_ROLE_PASSWORD", QByteArray());
        // A key left on the machine beforehand would spoil the check for an empty store.
        cleanup();
        QVERIFY(!RoleSecretStore::read());
        const QString missing = errorOf([] { TGlobal_Library::rolePassword(); });
        QVERIFY2(missing.contains(QStringLiteral("NEOGRID_ROLE_PASSWORD não está definida")) && missing.contains(QStringLiteral("--grava-senha-papel")),
                 qPrintable(missing));

        const QString password = QStringLiteral("Senha_Do_Papel_42");
        RoleSecretStore::write(password);
        const QByteArray stored = storedBytes();
        QVERIFY(stored.size() > password.size());
        QVERIFY(!stored.contains(password.toLatin1()));
        // The same text as UTF-16: 17 characters make a 34-byte pattern, which the Latin-1 search
        // would miss because of the zero bytes between the letters.
        QVERIFY(!stored.contains(QByteArray(reinterpret_cast<const char *>(password.utf16()), int(password.size() * 2))));
        QCOMPARE(RoleSecretStore::read(), std::optional<QString>(password));
        QCOMPARE(TGlobal_Library::rolePassword(), password);
        {
            // Lives only for this block: the check after it expects the stored password again.
            const EnvOverride setting("NEOGRID_ROLE_PASSWORD", "DA_VARIAVEL");
            QCOMPARE(TGlobal_Library::rolePassword(), QStringLiteral("DA_VARIAVEL"));
        }
        RoleSecretStore::write(QStringLiteral("Outra_1")); // replaces the earlier one
        QCOMPARE(TGlobal_Library::rolePassword(), QStringLiteral("Outra_1"));
    }

    void unreadableOrInvalidStoreRefused()
    {
        const EnvOverride unset("NEOGRID_ROLE_PASSWORD", QByteArray());
        RoleSecretStore::write(QStringLiteral("Senha_Do_Papel_42"));
        QByteArray tampered = storedBytes();
        // XOR with a mask other than zero changes the byte whatever it was (0x00 becomes 0x5a),
        // while the length stays the same.
        tampered[tampered.size() - 1] = char(tampered.at(tampered.size() - 1) ^ 0x5a);
        storeBytes(tampered);
        const QString unreadable = errorOf([] { TGlobal_Library::rolePassword(); });
        QVERIFY2(unreadable.contains(QStringLiteral("não pôde ser decifrada")) && unreadable.contains(QStringLiteral("--grava-senha-papel")),
                 qPrintable(unreadable));

        // Stored like any other password, so the refusal comes from rolePassword() judging the
        // characters, not from decryption.
        RoleSecretStore::write(QStringLiteral("x; drop role"));
        const QString invalid = errorOf([] { TGlobal_Library::rolePassword(); });
        QVERIFY2(invalid.contains(QStringLiteral("gravada em HKEY_LOCAL_MACHINE")) && invalid.contains(QStringLiteral("letras, dígitos")),
                 qPrintable(invalid));
    }
};

QTEST_GUILESS_MAIN(RoleSecretStoreTest)
#include "tst_rolesecretstore.moc"
