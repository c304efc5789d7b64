#include "ModelFixture.h"
#include "OrvoVideo/publishing/Publisher.h"
#include "Platform/settings/StoredSettings.h"
#include "TestSupport/Media.h"
#include "TestSupport/PublishingServer.h"
#include "VideoCore/FileIO.h"

namespace orvo::test {
namespace {

namespace fs = std::filesystem;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// A model with a small project, and the address and the credential of a real server.
class PublishingFlow : public ModelFixture {
protected:
    void openMovie(const std::string& title = "Clase")
    {
        if (!model)
            start();
        auto project = VideoProject::make(title);
        project.duration = 1;
        project.width = 128;
        project.height = 72;
        project.fps = 10;
        project.tracks = {track(TrackKind::screen, "media/screen.mov", 0, 1)};
        add(project);
        makeVideo(store.directory(project.id) / "media/screen.mov", "testsrc2=size=128x72:rate=10:duration=1");
        select(project);
        model->server()->setServerURL(QString::fromStdString(server.address()));
        model->server()->setAdminToken(QString::fromLatin1(PublishingServer::token));
        // Also receives signals during destruction of the model.
        const auto* speaking = model.get();
        QObject::connect(
            speaking, &AppModel::statusChanged, speaking, [this, speaking] { statuses.push_back(speaking->status()); });
    }

    void run(void (Publishing::*operation)()) { run(*model->publishing(), operation); }
    void run(void (ServerAccount::*operation)()) { run(*model->server(), operation); }
    template <typename Component> void run(Component& component, void (Component::*operation)())
    {
        statuses.clear();
        (component.*operation)();
        ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    }

    std::string failure()
    {
        const auto text = model->errorMessage().toStdString();
        if (!text.empty()) {
            EXPECT_EQ(model->status(), "No se ha completado la operación");
        }
        model->clearError();
        return text;
    }

    fs::path publication() const { return store.directory(project().id) / "publication"; }

    PublishingServer server;
    std::vector<QString> statuses;
};

TEST_F(PublishingFlow, PublishesChangesAccessAndWithdraws)
{
    openMovie();
    model->publishing()->setDomainText(" https://www.uno.es ,,https://dos.es\n");
    model->publishing()->setPublicLink(true);
    run(&Publishing::publish);
    EXPECT_EQ(failure(), "");
    ASSERT_TRUE(project().publication);
    const auto& publication = *project().publication;
    EXPECT_THAT(publication.domains, ElementsAre("https://www.uno.es", "https://dos.es"));
    EXPECT_TRUE(publication.publicLink);
    EXPECT_EQ(publication.url, "https://video.ejemplo.es/watch/" + publication.videoID);
    EXPECT_THAT(pasteboard->text, HasSubstr("<iframe src=\"" + server.address() + "/embed/" + publication.videoID + "\""));
    EXPECT_EQ(model->status(), "Código iframe copiado");
    EXPECT_THAT(statuses,
        AllOf(Contains("Preparando vídeo para publicar…"), Contains("Generando calidades de streaming…"),
            Contains("Subiendo media/screen.mov"), Contains("Guardando en el servidor · 8/8")));
    EXPECT_EQ(statuses[statuses.size() - 2], "Vídeo publicado");
    EXPECT_EQ(keychain.secret, PublishingServer::token);
    EXPECT_EQ(StoredSettings::text("serverURL"), server.address());
    EXPECT_EQ(server.received("hls/72/00000.ts"), readFile(this->publication() / "hls/72/00000.ts"));
    ASSERT_TRUE(saved());
    EXPECT_EQ(onDisk().publication, publication);
    EXPECT_TRUE(model->canUndo());

    model->publishing()->copyLink();
    EXPECT_EQ(pasteboard->text, publication.url);
    EXPECT_EQ(model->status(), "Enlace copiado");

    model->publishing()->setDomainText("https://tres.es");
    model->publishing()->setPublicLink(false);
    model->publishing()->copyLink();
    EXPECT_EQ(model->status(), "Enlace copiado") << "the server does not know the change yet";
    run(&Publishing::updatePolicy);
    EXPECT_EQ(model->status(), "Permisos de publicación actualizados");
    EXPECT_THAT(project().publication->domains, ElementsAre("https://tres.es"));
    EXPECT_EQ(server.query("SELECT domains, public_link FROM videos"), R"(["https://tres.es"]|0)");
    model->publishing()->copyLink();
    EXPECT_EQ(model->status(), "Enlace copiado; activa el enlace público para poder abrirlo");

    run(&Publishing::unpublish);
    EXPECT_EQ(model->status(), "Publicación retirada");
    EXPECT_FALSE(project().publication);
    EXPECT_EQ(server.query("SELECT state FROM videos"), "withdrawn");
    EXPECT_TRUE(fs::exists(this->publication() / "hls/master.m3u8"));
}

TEST_F(PublishingFlow, RestoresTypedDomainsAfterAFailureElsewhere)
{
    const auto other = add(VideoProject::make("Otro"));
    openMovie();
    const auto failed = project();
    model->publishing()->setDomainText("https://uno.es");
    server.setFaults(R"([{"method":"GET","path":"/api/status","do":"hang"}])");
    model->publish();
    ASSERT_TRUE(waitUntil([&] { return !server.asked("GET /api/status").empty(); }));
    select(other);
    model->cancel();
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->publishing()->domainText(), "");
    select(failed);
    EXPECT_EQ(model->publishing()->domainText(), "https://uno.es");
    select(other);
    select(failed);
    EXPECT_EQ(model->publishing()->domainText(), "") << "the typed domains are restored only once";
}

TEST_F(PublishingFlow, RendersNothingForServersWithoutStorage)
{
    openMovie();
    server.setFaults(R"([{"path":"/api/status","do":"answer","json":{"connected":false}}])");
    run(&Publishing::publish);
    EXPECT_EQ(failure(), "Conecta Google Drive desde Ajustes antes de publicar.");
    EXPECT_THAT(statuses, Not(Contains("Preparando vídeo para publicar…")));
    EXPECT_FALSE(fs::exists(publication()));
}

TEST_F(PublishingFlow, ChecksSettingsFirst)
{
    start();
    openMovie();
    struct Case {
        QString server;
        QString token;
        std::string expected;
    };
    const std::string notRead =
        "No se ha podido leer la credencial. Desbloquea el llavero Inicio de sesión y pulsa Leer del llavero (-25300).";
    const std::vector<Case> cases{
        {"https://a.es", "", notRead},
        {"https://a.es", "  ",
            "La credencial está vacía. Pulsa Leer del llavero antes de guardar; se conserva la credencial anterior."},
        {"", "x", "Usa una dirección HTTPS para el servicio."},
        {"https://yo:clave@a.es", "x",
            "La dirección del servicio no puede llevar usuario ni contraseña. Escríbela sin ellos."},
        {QString::fromStdString(server.address()), "otro", "Credencial incorrecta."},
    };
    for (const auto& [address, token, expected] : cases) {
        keychain.secret.clear();
        model->server()->setServerURL(address);
        model->server()->setAdminToken(token);
        run(&ServerAccount::checkConnection);
        EXPECT_EQ(failure(), expected);
        run(&Publishing::publish);
        EXPECT_EQ(failure(), expected);
        EXPECT_EQ(model->server()->connectionStatus(), "Sin comprobar");
        EXPECT_EQ(model->server()->adminToken(), token) << "keeps the typed credential";
    }
    // The address is stored last.
    StoredSettings::setText("serverURL", "https://antes.es");
    model->server()->setServerURL("https://despues.es");
    model->server()->setAdminToken("   ");
    run(&ServerAccount::checkConnection);
    EXPECT_EQ(StoredSettings::text("serverURL"), "https://antes.es");
}

TEST_F(PublishingFlow, SetsUpDriveStepByStep)
{
    openMovie();
    server.configure("storage = drive");
    run(&ServerAccount::checkConnection);
    EXPECT_EQ(model->server()->connectionStatus(), "Servidor conectado · falta autorizar Drive");
    EXPECT_EQ(model->status(), model->server()->connectionStatus());

    model->server()->setOauthClientID(" cliente \n");
    model->server()->setOauthClientSecret("\tsecreto del cliente ");
    run(&ServerAccount::configureOAuth);
    EXPECT_EQ(model->server()->connectionStatus(), "Cliente OAuth guardado en el servidor. Ya puedes conectar Drive.");
    EXPECT_EQ(model->server()->oauthClientID(), " cliente \n");
    EXPECT_EQ(model->server()->oauthClientSecret(), "");

    run(&ServerAccount::connectDrive);
    EXPECT_THAT(workspace->addresses, ElementsAre(HasSubstr("client_id=cliente&")));
    server.setFaults(R"([{"path":"/api/drive/connect","do":"answer","json":{"url":7}}])");
    run(&ServerAccount::connectDrive);
    EXPECT_EQ(failure(), "");
    EXPECT_THAT(workspace->addresses, testing::SizeIs(1));

    // A failure keeps the fields. A later success clears its message.
    server.kill();
    model->server()->setOauthClientSecret("otro");
    run(&ServerAccount::configureOAuth);
    EXPECT_EQ(failure(), "No hay conexión con el servidor «localhost».");
    EXPECT_EQ(model->server()->oauthClientSecret(), "otro");
    run(&ServerAccount::configureOAuth);
    EXPECT_NE(model->errorMessage(), "");
    server.restart();
    run(&ServerAccount::checkConnection);
    EXPECT_EQ(model->errorMessage(), "");
}

TEST_F(PublishingFlow, ReadsTheCredentialFromTheKeychain)
{
    StoredSettings::setText("serverURL", server.address());
    keychain.secret = PublishingServer::token;
    start();
    EXPECT_EQ(model->server()->serverURL().toStdString(), server.address());
    ASSERT_TRUE(waitUntil([&] { return model->server()->adminToken() == PublishingServer::token; }));
    EXPECT_EQ(keychain.asked, 0);

    // A locked keychain prompts the user only on request, not at the start or for other operations.
    keychain.isLocked = true;
    start();
    run(&ServerAccount::checkConnection);
    EXPECT_THAT(failure(), HasSubstr("pulsa Leer del llavero (2)."));
    EXPECT_EQ(model->server()->adminToken(), "");
    EXPECT_EQ(keychain.asked, 0);
    run(&ServerAccount::readServerCredential);
    EXPECT_EQ(keychain.asked, 1);
    EXPECT_EQ(model->server()->adminToken(), PublishingServer::token);
    EXPECT_EQ(model->server()->connectionStatus(), "Conectado · el servidor guarda los vídeos");
    model->server()->setAdminToken({});
    run(&ServerAccount::checkConnection);
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(model->server()->adminToken(), PublishingServer::token);
}

TEST_F(PublishingFlow, PublishesTheProjectItBeganWith)
{
    openMovie();
    model->publishing()->setDomainText("https://uno.es");
    const auto first = project().id;
    // The server answers while the other project is open.
    server.setFaults(R"([{"method":"GET","path":"/api/uploads/","do":"hang"}])");
    model->publish();
    ASSERT_TRUE(waitUntil([&] { return !server.asked("GET /api/uploads/").empty(); }));
    openNew(10, "Segundo");
    EXPECT_EQ(model->publishing()->domainText(), "");
    model->cancel();
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(model->status(), "Operación cancelada");
    EXPECT_TRUE(fs::exists(store.directory(first) / Publisher::sessionName));

    select(onDisk(first));
    model->publishing()->setDomainText("https://uno.es");
    server.setFaults(R"([{"method":"GET","path":"/api/status","do":"answer","json":{"connected":true}}])");
    model->publish();
    const auto other = openNew(10, "Tercero");
    EXPECT_EQ(model->publishing()->domainText(), "");
    ASSERT_TRUE(waitUntil([&] { return !model->busy(); }));
    EXPECT_EQ(failure(), "");
    EXPECT_EQ(project().id, other.id);
    EXPECT_FALSE(project().publication);
    ASSERT_TRUE(onDisk(first).publication);
    EXPECT_THAT(onDisk(first).publication->domains, ElementsAre("https://uno.es"));
    EXPECT_THAT(pasteboard->text, HasSubstr(onDisk(first).publication->videoID));
    select(onDisk(first));
    EXPECT_EQ(model->publishing()->domainText(), "https://uno.es");
}

TEST_F(PublishingFlow, StopsWithTheApplication)
{
    openMovie();
    const auto session = store.directory(project().id) / Publisher::sessionName;
    server.setFaults(R"([{"method":"GET","path":"/api/uploads/","do":"hang"}])");
    model->publish();
    ASSERT_TRUE(waitUntil([&] { return !server.asked("GET /api/uploads/").empty(); }));
    quit();
    EXPECT_TRUE(fs::exists(session));
}

} // namespace
} // namespace orvo::test
