#include "RoleSecretStore.h"

#include "ModuleError.h"

#include <windows.h>

#include <dpapi.h>

namespace RoleSecretStore {

namespace {

const wchar_t kKey[] = L"Software\\NeoGrid Reridedi";
const wchar_t kValue[] = L"SenhaPapel";
// Ties the encrypted password to this use: another program's data
// protection call on the same machine cannot open it without these bytes.
const char kPurpose[] = "NeoGrid Reridedi: senha do papel TELKA_USER";
// The 64-bit registry from 32- and 64-bit processes alike: the 32-bit ERP
// and a 64-bit tool see the same key.
const REGSAM kView = KEY_WOW64_64KEY;

DATA_BLOB purpose()
{
    return DATA_BLOB{DWORD(sizeof kPurpose - 1), reinterpret_cast<BYTE *>(const_cast<char *>(kPurpose))};
}

QString systemText(DWORD code)
{
    return qt_error_string(int(code));
}

} // namespace

bool available()
{
    return true;
}

QString location()
{
    return QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\NeoGrid Reridedi (%1)").arg(QString::fromWCharArray(kValue));
}

std::optional<QString> read()
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_QUERY_VALUE | kView, &key);
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS)
        throw ModuleError(QStringLiteral("Não foi possível ler a senha do papel gravada em %1: %2").arg(location(), systemText(DWORD(status))));
    DWORD type = 0;
    DWORD size = 0;
    status = RegQueryValueExW(key, kValue, nullptr, &type, nullptr, &size);
    QByteArray sealed;
    if (status == ERROR_SUCCESS && type == REG_BINARY) {
        sealed.resize(int(size));
        status = RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE *>(sealed.data()), &size);
        sealed.resize(int(size));
    }
    RegCloseKey(key);
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status != ERROR_SUCCESS)
        throw ModuleError(QStringLiteral("Não foi possível ler a senha do papel gravada em %1: %2").arg(location(), systemText(DWORD(status))));
    if (type != REG_BINARY)
        throw ModuleError(QStringLiteral("A senha do papel gravada em %1 não está no formato do módulo: grave-a de novo com"
                                         " neogrid-export --grava-senha-papel.").arg(location()));

    DATA_BLOB in{DWORD(sealed.size()), reinterpret_cast<BYTE *>(sealed.data())};
    DATA_BLOB entropy = purpose();
    DATA_BLOB out{0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        throw ModuleError(QStringLiteral("A senha do papel gravada em %1 não pôde ser decifrada neste computador (%2): grave-a de novo"
                                         " com neogrid-export --grava-senha-papel.").arg(location(), systemText(GetLastError())));
    }
    const QString password = QString::fromUtf16(reinterpret_cast<const char16_t *>(out.pbData), qsizetype(out.cbData / 2));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return password;
}

void write(const QString &password)
{
    DATA_BLOB in{DWORD(password.size() * 2), reinterpret_cast<BYTE *>(const_cast<QChar *>(password.constData()))};
    DATA_BLOB entropy = purpose();
    DATA_BLOB out{0, nullptr};
    // Machine scope: every user of this computer who runs the ERP can open
    // it, as the password is the machine's, not one user's.
    if (!CryptProtectData(&in, L"NeoGrid Reridedi", &entropy, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &out)) {
        throw ModuleError(QStringLiteral("Não foi possível cifrar a senha do papel: %1").arg(systemText(GetLastError())));
    }
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE | kView, nullptr, &key,
                                     nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, kValue, 0, REG_BINARY, out.pbData, out.cbData);
        RegCloseKey(key);
    }
    LocalFree(out.pbData);
    if (status == ERROR_ACCESS_DENIED) {
        throw ModuleError(QStringLiteral("Não foi possível gravar a senha do papel em %1: %2. Só um administrador pode gravá-la:"
                                         " rode o comando num Prompt de Comando aberto como administrador.")
                              .arg(location(), systemText(DWORD(status))));
    }
    if (status != ERROR_SUCCESS)
        throw ModuleError(QStringLiteral("Não foi possível gravar a senha do papel em %1: %2").arg(location(), systemText(DWORD(status))));
}

} // namespace RoleSecretStore
