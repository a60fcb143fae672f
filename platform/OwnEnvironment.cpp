/*
 * Keeps one process-wide map, guarded by a mutex, of what the user had and what the program last
 * set for each variable. Set records the user's value the first time, or again once someone else
 * has changed the variable. UserEnvironment and RunWithUserEnvironment restore user values only
 * for variables that still hold the program's value; the others stay as they are now.
 */
#include "platform/OwnEnvironment.h"

#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <optional>
#include <string>

namespace {

struct TVariable
{
    // What the user had; empty: not set.
    std::optional<QByteArray> user;
    // What the program set last.
    QByteArray own;
};

struct TVariables
{
    QMutex lock;
    std::map<std::string, TVariable> byName;
};

TVariables &Variables()
{
    // A function-local static, made on first use; C++ makes that first use thread-safe.
    static TVariables variables;
    return variables;
}

std::optional<QByteArray> Current(const char *name)
{
    return qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
}

// Still holding the program's value: a variable changed since by someone
// else is theirs again.
bool StillOwn(const std::string &name, const TVariable &variable)
{
    // A variable unset since then reads as nullopt, which never equals a set value, so it counts
    // as someone else's.
    return Current(name.c_str()) == std::optional<QByteArray>(variable.own);
}

} // namespace

namespace OwnEnvironment {

void Set(const char *name, const QByteArray &value)
{
    TVariables &variables = Variables();
    QMutexLocker locker(&variables.lock);
    const auto known = variables.byName.find(name);
    // Example: the user had a, Set gives b (user a, own b); a later Set of c keeps user a; if the
    // variable had become d meanwhile, user becomes d.
    if (known == variables.byName.end() || !StillOwn(name, known->second))
        variables.byName[name].user = Current(name);
    variables.byName[name].own = value;
    qputenv(name, value);
}

QProcessEnvironment UserEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    TVariables &variables = Variables();
    QMutexLocker locker(&variables.lock);
    for (const auto &[name, variable] : variables.byName) {
        if (!StillOwn(name, variable))
            continue;
        const QString key = QString::fromLocal8Bit(name.c_str());
        if (variable.user)
            environment.insert(key, QString::fromLocal8Bit(*variable.user));
        else
            environment.remove(key);
    }
    return environment;
}

void RunWithUserEnvironment(const std::function<void()> &fn)
{
    TVariables &variables = Variables();
    QMutexLocker locker(&variables.lock);
    std::map<std::string, QByteArray> swapped;
    for (const auto &[name, variable] : variables.byName) {
        if (!StillOwn(name, variable))
            continue;
        swapped[name] = variable.own;
        if (variable.user)
            qputenv(name.c_str(), *variable.user);
        else
            qunsetenv(name.c_str());
    }
    // The lock is held across fn, so fn must not call Set or UserEnvironment on this thread; the
    // mutex is not recursive.
    fn();
    for (const auto &[name, own] : swapped)
        qputenv(name.c_str(), own);
}

} // namespace OwnEnvironment
