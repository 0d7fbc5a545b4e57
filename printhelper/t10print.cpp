// The print server's helper: lists the printers and hands a PDF file to one
// of them, through the print server's client library only (see
// platform/PrintHelperProtocol.h for what it is asked and answers). It dies
// with the program that started it and at its own time limit.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <cups/cups.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include "platform/PrintHelperProtocol.h"

namespace {
std::string Field(const char *s)
{
    std::string f = s ? s : "";
    for (char &c : f)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return f;
}

int Answer(const std::string &line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return 0;
}

// Whether anything accepts a connection at the server's address: refused (or
// no socket file) means no server; an address that cannot be reached, or a
// name that does not resolve, a server that does not answer.
enum class TListen { Yes, Nobody, Unreachable };
TListen ServerListens(const char *server, int port)
{
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", port);
    http_addrlist_t *list = httpAddrGetList(server, AF_UNSPEC, portText);
    if (!list) return TListen::Unreachable;
    TListen result = TListen::Nobody;
    for (http_addrlist_t *a = list; a; a = a->next) {
        const int fd = ::socket(a->addr.addr.sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        const int rc = ::connect(fd, &a->addr.addr, socklen_t(httpAddrLength(&a->addr)));
        const int err = errno;
        ::close(fd);
        if (rc == 0) {
            result = TListen::Yes;
            break;
        }
        if (err != ECONNREFUSED && err != ENOENT) result = TListen::Unreachable;
    }
    httpAddrFreeList(list);
    return result;
}

// A request's response; null when the server did not answer. An answer with
// an error (an IPP status or an HTTP one) gives its text in *refused.
ipp_t *Ask(http_t *http, ipp_t *request, const char *resource, const char *file, std::string *refused)
{
    ipp_t *response = file ? cupsDoFileRequest(http, request, resource, file) : cupsDoRequest(http, request, resource);
    const ipp_status_t status = cupsLastError();
    if (!response) {
        const http_status_t h = httpGetStatus(http);
        if (h >= HTTP_STATUS_BAD_REQUEST && h != HTTP_STATUS_ERROR) *refused = Field(cupsLastErrorString());
        return nullptr;
    }
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) *refused = Field(cupsLastErrorString());
    return response;
}

std::string DefaultPrinter(http_t *http)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_DEFAULT);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
    std::string refused;
    ipp_t *response = Ask(http, request, "/", nullptr, &refused);
    std::string name;
    if (response && refused.empty())
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME)) name = Field(ippGetString(a, 0, nullptr));
    ippDelete(response);
    return name;
}

int ListPrinters(http_t *http)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    static const char *const wanted[] = {"printer-name", "printer-info", "printer-state"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    std::string refused;
    ipp_t *response = Ask(http, request, "/", nullptr, &refused);
    if (!response && refused.empty()) return Answer(t10print::NoAnswer);
    // "Not found": a server without printers.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        return Answer(t10print::Listed);
    }
    if (!refused.empty()) {
        ippDelete(response);
        return Answer(std::string(t10print::Refused) + '\t' + refused);
    }
    struct TOne { std::string Name, Info; int State = t10print::StateIdle; };
    std::string lines;
    TOne one;
    auto flush = [&](const std::string &def) {
        if (!one.Name.empty())
            lines += std::string(t10print::PrinterLine) + '\t' + one.Name + '\t' + (one.Name == def ? "1" : "0") + '\t' +
                     std::to_string(one.State) + '\t' + one.Info + '\n';
        one = TOne{};
    };
    std::vector<TOne> all;
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (!name) {  // the group's end
            if (!one.Name.empty()) all.push_back(one);
            one = TOne{};
            continue;
        }
        if (!std::strcmp(name, "printer-name")) one.Name = Field(ippGetString(a, 0, nullptr));
        if (!std::strcmp(name, "printer-info")) one.Info = Field(ippGetString(a, 0, nullptr));
        if (!std::strcmp(name, "printer-state")) one.State = ippGetInteger(a, 0);
    }
    if (!one.Name.empty()) all.push_back(one);
    ippDelete(response);
    const std::string def = all.empty() ? std::string() : DefaultPrinter(http);
    for (const TOne &p : all) {
        one = p;
        flush(def);
    }
    std::fputs(lines.c_str(), stdout);
    return Answer(t10print::Listed);
}

// A printer name as the server names its queues: no blank, control character, "/" or "#".
bool QueueName(const char *name)
{
    if (!*name || std::strlen(name) > 127) return false;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c)
        if (*c <= ' ' || *c == 0x7f || *c == '/' || *c == '#' || *c == '\\' || *c == '?' || *c == '\'' || *c == '"')
            return false;
    return true;
}

int PrintFile(http_t *http, const char *printer, int copies, int first, int last, const char *title, const char *file)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s", printer);
    const std::string resource = std::string("/printers/") + printer;
    ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    if (copies > 1) ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", copies);
    if (first > 0) ippAddRange(request, IPP_TAG_JOB, "page-ranges", first, std::max(first, last));
    std::string refused;
    ipp_t *response = Ask(http, request, resource.c_str(), file, &refused);
    int job = 0;
    if (response)
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) job = ippGetInteger(a, 0);
    ippDelete(response);
    if (!refused.empty()) return Answer(std::string(t10print::Refused) + '\t' + refused);
    if (!response) return Answer(t10print::NoAnswer);
    if (job <= 0) return Answer(std::string(t10print::Refused) + '\t' + "no job-id");
    return Answer(std::string(t10print::Job) + '\t' + std::to_string(job));
}
}  // namespace

int main(int argc, char **argv)
{
    // Ends with the program however that ends (also when it ended before this line).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 4 || ::getppid() != pid_t(std::atoll(argv[1]))) return 2;
    const int limitMs = std::clamp(std::atoi(argv[2]), 100, 600000);
    // And at its own limit, whatever the server does (the program kills it there too).
    ::alarm(unsigned(limitMs / 1000 + 2));
    const bool list = !std::strcmp(argv[3], t10print::List);
    const bool print = !std::strcmp(argv[3], t10print::Print) && argc == 10;
    if (!list && !print) return 2;
    if (print && !QueueName(argv[4])) return Answer(std::string(t10print::Refused) + '\t' + "printer name");
    if (print && ::access(argv[9], R_OK) != 0) return Answer(std::string(t10print::Refused) + '\t' + Field(std::strerror(errno)));

    const char *server = cupsServer();
    const int port = ippPort();
    switch (ServerListens(server, port)) {
    case TListen::Nobody: return Answer(list ? t10print::Listed : t10print::NoAnswer);
    case TListen::Unreachable: return Answer(t10print::NoAnswer);
    case TListen::Yes: break;
    }
    http_t *http = httpConnect2(server, port, nullptr, AF_UNSPEC, cupsEncryption(), 1, limitMs, nullptr);
    if (!http) return Answer(t10print::NoAnswer);
    httpSetTimeout(http, limitMs / 1000.0, nullptr, nullptr);
    const int rc = list ? ListPrinters(http)
                        : PrintFile(http, argv[4], std::clamp(std::atoi(argv[5]), 1, 999), std::max(0, std::atoi(argv[6])),
                                    std::max(0, std::atoi(argv[7])), argv[8], argv[9]);
    httpClose(http);
    return rc;
}
