#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tessel/core/Url.h"

using namespace tessel;

namespace {

std::string text(const String& s) { return s.toStdString(); }

std::string query(const String& q)
{
    Array<PairEntry> pairs;
    Url::parseQuery(q, pairs);
    std::string out;
    for (int i = 0; i < pairs.size(); i++)
        out += "[" + text(pairs[i]->key) + "|" + text(pairs[i]->value) + "]";
    return out;
}

std::string unescaped(const char* input)
{
    std::string buffer(input);
    int n = Url::unescape(buffer.data(), 0);
    return buffer.substr(0, static_cast<size_t>(n));
}

} // namespace

TEST(UrlParse, SplitsEveryPartAndRebuildsThem)
{
    Url url(String(u"HTTP://Joe:Secret@WWW.Example.COM:8080/a/b.htm?x=1#top"));
    EXPECT_EQ(text(url.getScheme()), "http");
    EXPECT_EQ(text(url.getUser()), "Joe");
    EXPECT_EQ(text(url.getPass()), "Secret");
    EXPECT_EQ(text(url.getHost()), "www.example.com");
    EXPECT_EQ(url.getPort(), 8080);
    EXPECT_EQ(text(url.getPath()), "/a/b.htm");
    EXPECT_EQ(text(url.getQuery()), "x=1");
    EXPECT_EQ(text(url.getAnchor()), "top");

    EXPECT_EQ(text(url.toString(0)), "http://Joe:Secret@www.example.com:8080/a/b.htm?x=1#top");
    EXPECT_EQ(text(url.toString(Url::URL_NO_USER | Url::URL_NO_QUERY)),
              "http://www.example.com:8080/a/b.htm");
    EXPECT_EQ(text(url.toString(Url::URL_NO_SERVER)), "/a/b.htm?x=1#top");
    EXPECT_EQ(text(url.toString(Url::URL_NO_PATH)), "http://Joe:Secret@www.example.com:8080");
    EXPECT_EQ(text(url.toString(Url::URL_DIRECTORY)), "http://Joe:Secret@www.example.com:8080/a/");
}

TEST(UrlParse, TextsWithoutServerOrScheme)
{
    Url path(String(u"/a/b?c"));
    EXPECT_TRUE(path.getScheme().empty());
    EXPECT_TRUE(path.getHost().empty());
    EXPECT_EQ(text(path.getPath()), "/a/b");
    EXPECT_EQ(text(path.getQuery()), "c");
    EXPECT_EQ(text(path.toString(0)), "/a/b?c");

    EXPECT_EQ(text(Url(String(u"relative")).getPath()), "relative");
    EXPECT_EQ(text(Url(String(u"http://host")).getPath()), "/");
    EXPECT_EQ(text(Url(String(u"http://host#frag")).getAnchor()), "frag");

    // A ":" that is not followed by "/" is no scheme.
    Url mail(String(u"mailto:joe@example.com"));
    EXPECT_TRUE(mail.getScheme().empty());
    EXPECT_EQ(text(mail.getPath()), "mailto:joe@example.com");
}

TEST(UrlParse, ReparsingClearsTheOldParts)
{
    Url url(String(u"http://u:p@host:81/x?q#a"));
    url = String(u"/y");
    EXPECT_TRUE(url.getScheme().empty());
    EXPECT_TRUE(url.getUser().empty());
    EXPECT_TRUE(url.getPass().empty());
    EXPECT_TRUE(url.getHost().empty());
    EXPECT_EQ(url.getPort(), 0);
    EXPECT_TRUE(url.getQuery().empty());
    EXPECT_TRUE(url.getAnchor().empty());
}

TEST(UrlParse, MalformedAuthorities)
{
    Url noHost(String(u"http://user@"));
    EXPECT_EQ(text(noHost.getUser()), "user");
    EXPECT_TRUE(noHost.getHost().empty());
    EXPECT_EQ(text(noHost.getPath()), "/");

    Url bareColon(String(u"http://host:"));
    EXPECT_EQ(text(bareColon.getHost()), "host");
    EXPECT_EQ(bareColon.getPort(), 0);

    Url noDigits(String(u"http://host:abc/x"));
    EXPECT_EQ(noDigits.getPort(), 0);
    EXPECT_EQ(text(noDigits.getPath()), "/x");

    EXPECT_TRUE(Url(String(u"http://")).getHost().empty());
    EXPECT_TRUE(Url(String(u"//")).getHost().empty());
    EXPECT_EQ(text(Url(String(u"http://:pw@h")).getPass()), "pw");
}

TEST(UrlParse, PortsThatDoNotFitAreDropped)
{
    // 65616 would wrap to 80 in 16 bits and silently point elsewhere.
    EXPECT_EQ(Url(String(u"http://host:65616/")).getPort(), 0);
    EXPECT_EQ(Url(String(u"http://host:99999999999999999999/")).getPort(), 0);
    EXPECT_EQ(Url(String(u"http://host:-1/")).getPort(), 0);
    EXPECT_EQ(Url(String(u"http://host:65535/")).getPort(), 65535);

    Url url;
    url.setHost(String(u"Example.org:70000"));
    EXPECT_EQ(text(url.getHost()), "example.org");
    EXPECT_EQ(url.getPort(), 0);
}

TEST(UrlParse, SettersAndDefaultSchemes)
{
    Url url;
    EXPECT_EQ(url.getPort(), 0);
    url.setHost(String(u"Shop.Example:443"));
    url.setPath(String(u"/cart"));
    EXPECT_EQ(text(url.getHost()), "shop.example");
    EXPECT_EQ(text(url.toString(0)), "https://shop.example:443/cart");

    url.setPort(80);
    EXPECT_EQ(text(url.toString(0)), "http://shop.example:80/cart");
    url.setPort(21);
    EXPECT_EQ(text(url.toString(0)), "ftp://shop.example:21/cart");
    url.setPort(8000);
    EXPECT_EQ(text(url.toString(0)), "shop.example:8000/cart");

    url.setUser(String(u"joe"));
    EXPECT_EQ(text(url.toString(0)), "joe:@shop.example:8000/cart");

    url.setPost(String(u"a=1"));
    Url copy(url);
    EXPECT_EQ(text(copy.getPost()), "a=1");
    EXPECT_EQ(copy.refCount(), 0u);
}

TEST(UrlParse, AnchorIsWrittenOnlyAfterAQuery)
{
    Url url(String(u"http://h/p#top"));
    EXPECT_EQ(text(url.getAnchor()), "top");
    EXPECT_EQ(text(url.toString(0)), "http://h/p");
}

TEST(UrlRealpath, DropsDotSegments)
{
    EXPECT_EQ(text(Url::realpath(String(u"/a/./b/../c"))), "/a/c");
    EXPECT_EQ(text(Url::realpath(String(u"/a/../b"))), "/b");
    EXPECT_EQ(text(Url::realpath(String(u"../x"))), "/");
    EXPECT_EQ(text(Url::realpath(String(u"/a/../../x"))), "/");
    EXPECT_EQ(text(Url::realpath(String(u"./a/b"))), "a/b");
    EXPECT_EQ(text(Url::realpath(String(u"/a/b/.."))), "/a/");
    EXPECT_EQ(text(Url::realpath(String(u"/a/b/."))), "/a/b/");
    EXPECT_EQ(text(Url::realpath(String(u"/a..b/.c/"))), "/a..b/.c/");
    EXPECT_EQ(text(Url::realpath(String(u"/a/b?x=/../y"))), "/a/b?x=/../y");
    EXPECT_EQ(text(Url::realpath(String(u"/a/../b?./"))), "/b?./");
    EXPECT_EQ(text(Url::realpath(String())), "");
}

TEST(UrlRelative, ResolvesLinksAgainstThePage)
{
    Url page(String(u"http://host:8080/app/list.htm?page=2"));
    EXPECT_EQ(text(page.relative(String(u"edit.htm?id=2#x"))), "http://host:8080/app/edit.htm?id=2");
    EXPECT_EQ(text(page.relative(String(u"/root.htm"))), "http://host:8080/root.htm");
    EXPECT_EQ(text(page.relative(String(u"../up.htm"))), "http://host:8080/up.htm");
    EXPECT_EQ(text(page.relative(String(u"../../too/far"))), "http://host:8080/");
    EXPECT_EQ(text(page.relative(String(u"https://other/x?y"))), "https://other/x?y");
    EXPECT_EQ(text(page.relative(String(u"https://other/x#a"))), "https://other/x");
    EXPECT_EQ(text(page.relative(String())), "http://host:8080/app/");

    Url bare;
    bare.setPath(String(u"nodir"));
    EXPECT_EQ(text(bare.relative(String(u"x.htm"))), "/x.htm");
}

TEST(UrlIsSame, ComparesTheChosenParts)
{
    Url url(String(u"http://host:81/app/list.htm?a=1"));
    EXPECT_TRUE(url.isSame(String(u"HTTP://HOST:99/other"), Url::SAME_SERVER));
    EXPECT_FALSE(url.isSame(String(u"https://host/"), Url::SAME_SERVER));
    EXPECT_FALSE(url.isSame(String(u"http://elsewhere/"), Url::SAME_SERVER));
    EXPECT_TRUE(url.isSame(String(u"http://elsewhere/"), Url::SAME_SERVER | Url::SAME_SCHEME_ONLY));
    EXPECT_TRUE(url.isSame(String(u"http://u@host:81/"), Url::SAME_SERVER | Url::SAME_PORT));
    EXPECT_FALSE(url.isSame(String(u"http://host:82/"), Url::SAME_SERVER | Url::SAME_PORT));
    EXPECT_TRUE(url.isSame(String(u"http://x/app/list.htm?a=1#z"), Url::SAME_PATH_QUERY));
    EXPECT_FALSE(url.isSame(String(u"http://x/app/list.htm?a=2"), Url::SAME_PATH_QUERY));
    EXPECT_TRUE(url.isSame(String(u"http://x/app/other.htm"), Url::SAME_DIRECTORY));
    EXPECT_FALSE(url.isSame(String(u"http://x/admin/"), Url::SAME_DIRECTORY));
    EXPECT_TRUE(url.isSame(String(u"anything"), 0));

    Url root(String(u"http://host?x=1"));
    EXPECT_TRUE(root.isSame(String(u"http://host?x=1"), Url::SAME_PATH_QUERY));
}

TEST(UrlHelpers, HostPortAndPath)
{
    EXPECT_EQ(text(Url::getHost(String(u"http://joe@Host:81/a/b"), true)), "http://joe@Host:81");
    EXPECT_EQ(text(Url::getHost(String(u"http://joe@Host:81/a/b"), false)), "Host");
    EXPECT_EQ(text(Url::getHost(String(u"http://host"), false)), "host");
    EXPECT_EQ(text(Url::getHost(String(u"http://host?next=a@b"), false)), "host");
    EXPECT_EQ(text(Url::getHost(String(u"http://host/path@x"), false)), "host");
    EXPECT_EQ(text(Url::getHost(String(u"ab://host"), false)), "");
    EXPECT_EQ(text(Url::getHost(String(u"host/path"), false)), "");

    EXPECT_EQ(Url::getPort(String(u"http://host:8080/x")), 8080);
    EXPECT_EQ(Url::getPort(String(u"http://u:pw@host/x")), 0);
    EXPECT_EQ(Url::getPort(String(u"http://u:pw@host:21")), 21);
    EXPECT_EQ(Url::getPort(String(u"host:8080")), 8080);
    EXPECT_EQ(Url::getPort(String(u"http://host/a:80")), 0);
    EXPECT_EQ(Url::getPort(String(u"http://host:")), 0);
    EXPECT_EQ(Url::getPort(String(u"http://host:70000")), 0);

    EXPECT_EQ(text(Url::getFullPath(String(u"http://h/a/b.htm?x=1#y"), true)), "/a/b.htm?x=1");
    EXPECT_EQ(text(Url::getFullPath(String(u"http://h/a/b.htm?x=/1#y"), false)), "/a/");
    EXPECT_EQ(text(Url::getFullPath(String(u"http://h"), true)), "/");
    EXPECT_EQ(text(Url::getFullPath(String(u"http://h"), false)), "/");
    EXPECT_EQ(text(Url::getFullPath(String(u"http://h?x=/y"), false)), "/");
    EXPECT_EQ(text(Url::getFullPath(String(u"http://h?x=/y"), true)), "/?x=/y");
    EXPECT_EQ(text(Url::getFullPath(String(u"/a/b"), true)), "");
}

TEST(UrlHelpers, FileAndExtension)
{
    EXPECT_EQ(text(Url::getFile(String(u"c:\\dir\\report.xls"), false)), "report");
    EXPECT_EQ(text(Url::getFile(String(u"c:\\dir\\report.xls"), true)), "report.xls");
    EXPECT_EQ(text(Url::getFile(String(u"http://h/a/b.tar.gz?x=/y#z"), true)), "b.tar.gz");
    EXPECT_EQ(text(Url::getFile(String(u"http://h/a/b.tar.gz"), false)), "b.tar");
    EXPECT_EQ(text(Url::getFile(String(u"http://host"), true)), "");
    EXPECT_EQ(text(Url::getFile(String(u"report.xls"), true)), "");
    EXPECT_EQ(text(Url::getFile(String(u"/dir/"), true)), "");

    EXPECT_EQ(text(Url::getExtension(String(u"/a/b.html?x"))), ".html");
    EXPECT_EQ(text(Url::getExtension(String(u"/a/b.html#x.y"))), ".html");
    EXPECT_EQ(text(Url::getExtension(String(u"/a.d/readme"))), "");
    EXPECT_EQ(text(Url::getExtension(String(u"name"))), "");
}

TEST(UrlMimeTypes, KnowsTheWholeTable)
{
    const char16_t* table[][2] = {
        {u"txt", u"text/plain"}, {u"htm", u"text/html"}, {u"html", u"text/html"},
        {u"shtml", u"text/html"}, {u"css", u"text/css"}, {u"js", u"application/x-javascript"},
        {u"doc", u"text/vnd.ms-word"}, {u"xls", u"application/vnd.ms-excel"},
        {u"png", u"image/png"}, {u"gif", u"image/gif"}, {u"jpg", u"image/jpeg"},
        {u"jpeg", u"image/jpeg"}, {u"jpe", u"image/jpeg"}, {u"bmp", u"image/bmp"},
        {u"ico", u"image/x-icon"}, {u"zip", u"application/zip"}, {u"rar", u"application/x-rar"},
        {u"gz", u"application/x-gzip"}, {u"xml", u"application/xml"},
        {u"svg", u"image/svg+xml"}, {u"rtf", u"text/rtf"}, {u"pdf", u"application/pdf"},
        {u"swf", u"application/x-shockwave-flash"}, {u"ppt", u"application/vnd.ms-powerpoint"},
        {u"tar", u"application/x-tar"}, {u"mp2", u"audio/mpeg"}, {u"mp3", u"audio/mpeg"},
        {u"mpga", u"audio/mpeg"}, {u"mpg", u"video/mpeg"}, {u"mpe", u"video/mpeg"},
        {u"mpeg", u"video/mpeg"}, {u"avi", u"video/x-msvideo"}, {u"wrl", u"model/vrml"},
        {u"vrml", u"model/vrml"}, {u"rm", u"application/vnd.rn-realmedia"},
    };
    for (auto& row : table) {
        String name = String(u"/files/name.") + row[0];
        EXPECT_EQ(text(Url::getMimeType(name)), text(String(row[1]))) << text(name);
    }
}

TEST(UrlMimeTypes, FindsTheExtensionOfTheFile)
{
    EXPECT_EQ(text(Url::getMimeType(String(u"photo.JPG"))), "image/jpeg");
    EXPECT_EQ(text(Url::getMimeType(String(u"a.htm?x=y.z"))), "text/html");
    EXPECT_EQ(text(Url::getMimeType(String(u"a.htm?next=/b.gif?c"))), "text/html");
    EXPECT_EQ(text(Url::getMimeType(String(u"README"))), "application/octet-stream");
    EXPECT_EQ(text(Url::getMimeType(String(u".htm"))), "application/octet-stream");
    EXPECT_EQ(text(Url::getMimeType(String(u"a.exe"))), "application/octet-stream");
    EXPECT_EQ(text(Url::getMimeType(String(u"/x.pdf/data"))), "application/octet-stream");
    EXPECT_EQ(text(Url::getMimeType(String(u"file."))), "application/octet-stream");
    EXPECT_EQ(text(Url::getMimeType(String())), "application/octet-stream");
}

TEST(UrlQuery, SplitsAtEveryAmpersand)
{
    EXPECT_EQ(query(String(u"a=1&&b")), "[a|1][|][b|]");
    EXPECT_EQ(query(String(u"k=v=w&x=%20")), "[k|v=w][x|%20]");
    EXPECT_EQ(query(String(u"a&")), "[a|][|]");
    EXPECT_EQ(query(String(u"=")), "[|]");
    EXPECT_EQ(query(String()), "");

    Url url(String(u"/p?id=7&cmd=save#top"));
    Array<PairEntry> pairs;
    pairs.add(new PairEntry(String(u"kept"), String()));
    url.parseQuery(pairs);
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(text(pairs[1]->key), "id");
    EXPECT_EQ(text(pairs[2]->value), "save");
}

TEST(UrlUnescape, DecodesPlusAndPercent)
{
    EXPECT_EQ(unescaped("a%20b+c%zz"), "a b c%zz");
    EXPECT_EQ(unescaped("%41%6a%4A"), "AjJ");
    EXPECT_EQ(unescaped("%e4%b8%ad"), "\xe4\xb8\xad");
    EXPECT_EQ(unescaped("100%"), "100%");
    EXPECT_EQ(unescaped("%4"), "%4");
    EXPECT_EQ(Url::unescape(nullptr, 5), 0);
    char empty[] = "";
    EXPECT_EQ(Url::unescape(empty, 0), 0);

    char terminated[] = "x%41y";
    EXPECT_EQ(Url::unescape(terminated, 0), 3);
    EXPECT_STREQ(terminated, "xAy");
}

TEST(UrlUnescape, StaysInsideTheGivenBytes)
{
    // Only the first n bytes belong to the input; the guard bytes after
    // them must be neither read as digits nor overwritten.
    char buffer[] = {'a', 'b', '%', '4', '1', '!'};
    EXPECT_EQ(Url::unescape(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 6), std::string("ab%41!", 6));

    char full[] = {'a', '+', 'b', '#'};
    EXPECT_EQ(Url::unescape(full, 3), 3);
    EXPECT_EQ(std::string(full, 4), "a b#");

    // A shorter result is terminated inside the input.
    char shrunk[] = {'%', '4', '1', '#', '#'};
    EXPECT_EQ(Url::unescape(shrunk, 3), 1);
    EXPECT_EQ(std::string(shrunk, 5), std::string("A\0" "1##", 5));

    // A zero byte ends the input before n.
    char stopped[] = {'a', 0, '%', '4', '1'};
    EXPECT_EQ(Url::unescape(stopped, 5), 1);
}
