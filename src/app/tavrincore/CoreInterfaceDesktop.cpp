#include "tavrincore/CoreInterfaceDesktop.h"

#include "tavrincore/GrpcErrorException.h"
#include "tavrincore/client/HelloClient.h"

namespace velqor {

namespace {

hello::HelloRequest greeting() {
    hello::HelloRequest request;
    request.set_name("test");
    return request;
}

// How long the greeting after the library's `setup` waits for the core that
// it has just started to accept the connection.
constexpr std::chrono::milliseconds kStartedCorePatience{2000};

bool externalCoreAllowed() {
    return qgetenv(CoreInterfaceDesktop::externalCoreVariable) == "1";
}

}  // namespace

CoreInterfaceDesktop::CoreInterfaceDesktop(std::shared_ptr<TavrinCoreProcess> process, int port)
    : process_(std::move(process)), port_(port) {}

QString CoreInterfaceDesktop::greetingTarget() const {
    return QStringLiteral("127.0.0.1:%1").arg(port_);
}

QCoro::Task<QString> CoreInterfaceDesktop::setup(Directories directories, bool debug) {
    const QString address = greetingTarget();
    const HelloClient greeter(address);
    const auto first = co_await greeter.sayHello(greeting());
    if (first) {
        if (!process_->hasSetUpCore() && !externalCoreAllowed()) {
            co_return QStringLiteral(
                "another program is already answering on %1; the core was not set up "
                "(set %2=1 to use an outside core)")
                .arg(address, QString::fromLatin1(externalCoreVariable));
        }
        logger().info(QStringLiteral("core is already started!"));
    } else {
        TavrinCoreLibrary::SetupArguments arguments;
        arguments.baseDir = directories.baseDir;
        arguments.workingDir = directories.workingDir;
        arguments.tempDir = directories.tempDir;
        arguments.mode = 3;
        arguments.listenAddress = address;
        arguments.reserved = 0;
        arguments.debug = debug;
        auto library = process_->library();
        arguments.secret = process_->secret();
        const QString result = library->setup(arguments);
        if (!result.isEmpty()) {
            co_return result;
        }
        // The greeting channel has failed to connect a moment ago: this call
        // has it connect again at once and waits for the connection.
        const auto second = co_await greeter.sayHelloWhenReady(greeting(), kStartedCorePatience);
        if (!second) {
            throw GrpcErrorException(second.error());
        }
        process_->markCoreSetUp();
        logger().info(QStringLiteral("core started"));
    }
    // The core listens on the IPv4 loopback only. "localhost" may resolve to
    // ::1 first, where another program could listen unnoticed.
    auto client = std::make_shared<const CoreClient>(address, process_->secret());
    assignClients(client, client);
    co_return QString();
}

QCoro::Task<bool> CoreInterfaceDesktop::stop() {
    co_return false;
}

std::shared_ptr<CoreInterface> getCoreInterface() {
    return std::make_shared<CoreInterfaceDesktop>();
}

}  // namespace velqor
