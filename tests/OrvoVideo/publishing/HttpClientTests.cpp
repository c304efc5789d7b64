#include "PublisherFixture.h"
#include "TestSupport/Waiting.h"

#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace orvo::test {

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class PublisherRequest : public PublisherFixture {
protected:
    /// Sends a request and returns the text of the failure, else the answer's "text".
    std::string outcome(
        const std::string& address, const std::string& method = "GET", const std::string& token = "secreto") const
    {
        std::string text;
        const std::string failure = failureOf([&] {
            const Publisher::Content content{.json = "{\"clientSecret\":\"oculto\"}", .data = {}, .headers = {}};
            text =
                Publisher(address, token, options).request("api/status", method, content).text("text").value_or("no text");
        });
        return failure.empty() ? text : failure;
    }
    std::string outcome() const { return outcome(server.address()); }
};

TEST(PublisherAddress, RequiresHttpsExceptOnThisMachine)
{
    for (const auto* good : {"https://video.ejemplo.es", "https://video.ejemplo.es:8443/base/", " https://a.es\n",
             "http://localhost", "http://localhost:8080", "ftp://localhost", "https://vídeo.es", "https://a.es/@base"})
        EXPECT_NO_THROW(Publisher(good, "x")) << good;
    EXPECT_EQ(Publisher(" https://a.es/base// \n", "x").base(), "https://a.es/base");
    const auto refusal = [](const std::string& address) { return failureOf([&] { const Publisher one(address, "x"); }); };
    for (const auto* bad : {"", "video.ejemplo.es", "http://video.ejemplo.es", "ftp://video.ejemplo.es", "http://127.0.0.1",
             "http://localhost.ejemplo.es", "HTTPS://video.ejemplo.es", "https://", "http://user@ejemplo.es/localhost",
             "http://localhost@ejemplo.es", "https:/uno.es", "http://Localhost"})
        EXPECT_EQ(refusal(bad), "Usa una dirección HTTPS para el servicio.") << bad;
    for (const auto* bad : {"https://user@a.es", "https://user:secret@a.es/base", "http://user@localhost"})
        EXPECT_EQ(refusal(bad), "La dirección del servicio no puede llevar usuario ni contraseña. Escríbela sin ellos.");
}

TEST_F(PublisherRequest, ReturnsObjectsOrReportsErrors)
{
    struct Case {
        std::string faults;
        std::string expected;
    };
    const std::string unknown = "El servidor no ha podido completar la petición.";
    const std::vector<Case> cases{
        {R"({"do":"answer","json":{"text":"hola"}})", "hola"},
        {R"({"do":"status","status":204})", "no text"},
        {R"({"do":"status","status":200,"body":"[1]"})", "no text"},
        {R"({"do":"status","status":200,"body":"<html>Portal</html>"})", "no text"},
        {R"({"do":"status","status":299,"body":"{\"text\":\"justo\"}"})", "justo"},
        {R"({"do":"answer","status":500,"json":{"error":"No queda sitio en Drive."}})", "No queda sitio en Drive."},
        {R"({"do":"answer","status":500,"json":{"error":7}})", unknown},
        {R"({"do":"status","status":500,"body":"<html>error</html>"})", unknown},
        {R"({"do":"status","status":302,"body":""})", unknown},
        {R"({"do":"answer","status":401,"json":{"error":"No vale secreto."}})", "No vale …."},
        {R"({"do":"close"})", "Se ha cortado la conexión con el servidor «localhost»."},
        {R"({"do":"huge"})", "El servidor «localhost» ha enviado una respuesta demasiado grande."},
        {R"({"do":"hang"})", "El servidor «localhost» no responde."},
    };
    options.limits.silence = std::chrono::seconds(2);
    for (const auto& [fault, expected] : cases) {
        server.setFaults("[" + fault + "]");
        EXPECT_EQ(outcome(), expected) << fault;
    }
    options.limits.whole = std::chrono::seconds(2);
    server.setFaults(R"([{"do":"slow"}])");
    EXPECT_EQ(outcome(), "El servidor «localhost» no responde.");
}

TEST_F(PublisherRequest, AcceptsAnAddressWithAPath)
{
    server.setFaults(R"([{"path":"/base/api/videos/a%20b%25","do":"answer","json":{}}])");
    EXPECT_NO_THROW(Publisher(server.address() + "/base/", "secreto", options).withdraw("a b%"));
}

TEST_F(PublisherRequest, SendsTheCredentialToItsServerOnly)
{
    const PublishingServer other(PublishingServer::Kind::plainProxy);
    const auto redirect = [&](const std::string& location, int status) {
        return R"([{"do":"redirect","location":")" + location + R"(","status":)" + std::to_string(status) + "}]";
    };
    for (const int status : {301, 302, 303, 307, 308}) {
        server.setFaults(redirect(other.address() + "/api/status?from=secreto", status));
        EXPECT_THAT(outcome(server.address(), "POST"),
            HasSubstr(
                "El servidor remite a otra dirección (http://localhost). Si es la de tu servidor, escríbela en Ajustes."));
    }
    EXPECT_THAT(other.requests(), IsEmpty());

    // Redirects within the server are followed; the body is sent again only if the method stays the same.
    server.setFaults(redirect("/api/videos/none", 307));
    server.forgetRequests();
    EXPECT_EQ(outcome(server.address(), "PATCH"), "La petición no es válida: faltan los dominios o el enlace público.");
    EXPECT_THAT(server.asked(), ElementsAre("PATCH /api/status", "PATCH /api/videos/none"));
    server.setFaults(redirect("/api/status", 303));
    EXPECT_EQ(outcome(server.address(), "POST"), "no text");
    server.setFaults(R"([{"do":"redirect","location":"/api/status","times":100}])");
    EXPECT_EQ(outcome(), "El servidor no ha podido completar la petición.");

    server.setFaults("");
    EXPECT_EQ(outcome(server.address(), "GET", " secreto\n"), "no text");
    EXPECT_EQ(outcome(server.address(), "GET", "sec\r\nreto"),
        "La credencial de administración contiene caracteres que no se pueden enviar.");
    EXPECT_EQ(outcome(server.address(), "GET", "otro"), "Credencial incorrecta.");
}

TEST_F(PublisherRequest, RefusesUntrustedServers)
{
    server.forgetRequests();
    ::unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(outcome(), "El certificado del servidor «localhost» no es de confianza.");
    EXPECT_THAT(server.requests(), IsEmpty());
    // A server without encryption.
    const PublishingServer plain(PublishingServer::Kind::plainProxy);
    EXPECT_THAT(outcome("https://localhost:" + std::to_string(plain.port())), HasSubstr("conexión segura"));
    EXPECT_EQ(outcome("https://localhost:1"), "No hay conexión con el servidor «localhost».");
    EXPECT_THAT(outcome("https://no-existe.invalid"), HasSubstr("No se encuentra el servidor «no-existe.invalid»"));
    EXPECT_THAT(outcome("ftp://localhost"), HasSubstr("escribe una que empiece por https://"));
}

/// Sets the proxy of the environment during its lifetime.
class EnvironmentProxy {
public:
    explicit EnvironmentProxy(const std::string& address) { ::setenv("https_proxy", address.c_str(), 1); }
    ~EnvironmentProxy() { ::unsetenv("https_proxy"); }
    EnvironmentProxy(const EnvironmentProxy&) = delete;
    EnvironmentProxy& operator=(const EnvironmentProxy&) = delete;
};

TEST_F(PublisherRequest, NamesTheProxyThatFails)
{
    PublishingServer proxy(PublishingServer::Kind::plainProxy);
    const auto at = "127.0.0.1:" + std::to_string(proxy.port());
    const auto through = [&](const std::string& address, const std::string& fault = "") {
        proxy.setFaults(fault.empty() ? "" : R"([{"method":"CONNECT","path":"video","times":9,)" + fault + "}]");
        const EnvironmentProxy used(address);
        return outcome("https://video.ejemplo.es:" + std::to_string(server.port()));
    };
    options.limits.silence = std::chrono::seconds(2);
    const std::string advice = " Revisa la configuración de red del sistema.";
    EXPECT_EQ(through("http://" + at, R"("do":"close")"), "El proxy «" + at + "» ha cortado la conexión." + advice);
    EXPECT_EQ(through("http://" + at, R"("do":"hang")"), "El proxy «" + at + "» no responde." + advice);
    EXPECT_EQ(through("http://" + at, R"("do":"status","status":407)"),
        "El proxy «" + at + "» no deja llegar al servidor «video.ejemplo.es» (407).");
    // Once the proxy has connected, the messages name the server.
    server.setFaults(R"([{"do":"close"},{"do":"hang"}])");
    EXPECT_EQ(through("http://" + at), "Se ha cortado la conexión con el servidor «video.ejemplo.es».");
    EXPECT_EQ(through("socks5h://" + at), "El servidor «video.ejemplo.es» no responde.");
    server.kill();
    EXPECT_EQ(through("http://" + at), "El proxy «" + at + "» no deja llegar al servidor «video.ejemplo.es» (502).");
    EXPECT_EQ(through("socks5h://" + at), "El proxy «" + at + "» no deja llegar al servidor «video.ejemplo.es».");

    proxy.kill();
    for (const auto* scheme : {"", "http://", "socks5h://", "socks4a://", "http://nombre:clave@"})
        EXPECT_EQ(through(scheme + at), "No hay conexión con el proxy «" + at + "»." + advice) << scheme;
    EXPECT_EQ(through("HTTP://" + at), "No hay conexión con el proxy «" + at + "»." + advice);
    for (const auto* scheme : {"quic://", "socks6://", "direct://"})
        EXPECT_EQ(through(scheme + at), "El proxy «" + at + "» es de una clase que no se puede usar." + advice) << scheme;
    EXPECT_EQ(through("http://no-existe.invalid:3128"), "No se encuentra el proxy «no-existe.invalid:3128»." + advice);
}

TEST_F(PublisherRequest, GivesUpOnASilentServer)
{
    // The kernel accepts the connection, but no program answers.
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in place{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {.s_addr = htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
    socklen_t length = sizeof place;
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&place), length), 0);
    ASSERT_EQ(::listen(listening, 8), 0);
    ASSERT_EQ(::getsockname(listening, reinterpret_cast<sockaddr*>(&place), &length), 0);
    options.limits.silence = std::chrono::seconds(1);
    EXPECT_EQ(outcome("https://localhost:" + std::to_string(ntohs(place.sin_port))), "El servidor «localhost» no responde.");
    ::close(listening);
}

TEST_F(PublisherRequest, CancelsWhileWaiting)
{
    // Without the stop request, this would time out after minutes.
    options.limits.silence = std::chrono::seconds(600);
    auto client = publisher();
    server.setFaults(R"([{"do":"hang","times":9}])");
    for (const auto* path : {"api/status", "api/videos"}) {
        server.forgetRequests();
        std::stop_source stop;
        const std::jthread canceller([&] {
            EXPECT_TRUE(pollUntil([&] { return !server.asked().empty(); }));
            stop.request_stop();
        });
        EXPECT_THROW(client.request(path, "GET", stop.get_token()), Cancelled);
    }
    const std::stop_source stop;
    stop.request_stop();
    server.forgetRequests();
    EXPECT_THROW(client.request("api/status", "GET", stop.get_token()), Cancelled);
    EXPECT_THAT(server.requests(), IsEmpty());
}

} // namespace

} // namespace orvo::test
