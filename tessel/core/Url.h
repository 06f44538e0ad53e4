#pragma once

#include "tessel/core/Array.h"
#include "tessel/core/IObject.h"
#include "tessel/core/PairEntry.h"
#include "tessel/core/String.h"

namespace tessel {

// A URL split into its parts: scheme://user:pass@host:port/path?query#anchor.
// The scheme and host are kept in lower case; the other parts as written.
// A request body can travel with the URL (setPost). Malformed texts never
// fail: the parts that cannot be found stay empty.
class Url : public IObject {
public:
    // Parts left out by toString.
    enum : int {
        URL_NO_SERVER = 1,  // scheme, user, password, host and port
        URL_NO_USER = 2,    // user and password
        URL_NO_PATH = 4,    // path, query and anchor
        URL_NO_QUERY = 16,  // query and anchor
        URL_DIRECTORY = 32, // path only up to its last "/", no query
    };
    // Parts compared by isSame.
    enum : int {
        SAME_SERVER = 1,
        SAME_PORT = 2,
        SAME_DIRECTORY = 4,
        SAME_PATH_QUERY = 8,
        SAME_SCHEME_ONLY = 128,
    };

    Url() = default;
    explicit Url(const String& text);
    // Copies hold the same parts (and, as every copy, a count of 0).
    Url(const Url& other) = default;
    Url& operator=(const Url& other) = default;
    Url& operator=(const String& text);
    ~Url() override = default;

    // Always true: whatever cannot be read from the text stays empty.
    bool parse(const String& text);

    const String& getScheme() const { return scheme_; }
    const String& getUser() const { return user_; }
    const String& getPass() const { return pass_; }
    const String& getHost() const { return host_; }
    const String& getPath() const { return path_; }
    const String& getQuery() const { return query_; }
    const String& getAnchor() const { return anchor_; }
    const String& getPost() const { return post_; }
    unsigned short getPort() const { return port_; }

    void setScheme(const String& scheme) { scheme_ = scheme; }
    void setUser(const String& user) { user_ = user; }
    void setPass(const String& pass) { pass_ = pass; }
    // Lower-cased; "name:port" also sets the port.
    void setHost(const String& host);
    void setPort(unsigned short port) { port_ = port; }
    void setPath(const String& path) { path_ = path; }
    void setQuery(const String& query) { query_ = query; }
    void setPost(const String& post) { post_ = post; }

    // The URL text without the parts named by the URL_ flags.
    String toString(int flags = 0) const;
    // The absolute URL of a link found on this URL's page.
    String relative(const String& href) const;
    // Whether the URL text `other` matches this URL in the parts named by
    // the SAME_ flags.
    bool isSame(const String& other, int flags) const;
    // Appends this URL's query parameters to `out`.
    void parseQuery(Array<PairEntry>& out) const;

    // Helpers over URL texts.
    static String realpath(const String& path);
    static String getHost(const String& url, bool withScheme);
    static int getPort(const String& url);
    static String getFullPath(const String& url, bool withQuery);
    static String getFile(const String& url, bool withExtension);
    static String getExtension(const String& url);
    static String getMimeType(const String& url);
    static void parseQuery(const String& query, Array<PairEntry>& out);
    // Percent-decodes bytes in place; returns the decoded length.
    static int unescape(char* bytes, int n);

private:
    void _parseAuthority(const String& authority);

    String scheme_;
    String user_;
    String pass_;
    String host_;
    String path_;
    String query_;
    String anchor_;
    String post_;
    unsigned short port_ = 0;
};

} // namespace tessel
