/*
 * Loads records from XML seed files into the server. LoadSeed accepts a file or a directory and
 * adds up what LoadFile returns for each file. LoadFile reads the whole text, parses it, checks
 * the root and puts its child elements one by one. The first failure leaves by exception, and
 * nothing here undoes the records already put.
 */
#include "server/Seed.h"

#include "server/AppServer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace Seed {

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        TAppServer::Fail(404, "Нет файла начальных данных: " + file.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t LoadFile(TAppServer& Server, const fs::path& file) {
    const std::string where = "файл начальных данных " + file.string();
    const XmlDocument doc = XmlDocument::Create();
    if (!doc.LoadXML(ReadFile(file)))
        TAppServer::Fail(400, "Неверный " + where + ": " + doc.ParseError());
    const XmlElement root = doc.DocumentElement();
    const std::string refName = root.GetAttribute("ref_name");
    if (root.TagName() != "SEED" || refName.empty())
        TAppServer::Fail(400, "Неверный " + where + ": корень должен быть <SEED ref_name=\"...\">");

    // The name is registered before the loop, so a seed without records still registers its
    // reference.
    Server.RegisterReference(refName);
    int32_t added = 0;
    for (XmlElement record = root.FirstChildElement(); record;
         record = record.NextSiblingElement()) {
        try {
            if (Server.PutRecord(refName, record))
                ++added;
        } catch (const ENError& e) {
            // The code is kept and only the message grows, so callers can still tell failures
            // apart by code.
            throw ENError(e.Code(), e.Msg() + " (" + where + ")");
        }
    }
    return added;
}

} // namespace

int32_t LoadSeed(TAppServer& Server, const std::string& Path) {
    std::error_code ec;
    const fs::path path(Path);
    if (fs::is_regular_file(path, ec))
        return LoadFile(Server, path);
    if (!fs::is_directory(path, ec))
        TAppServer::Fail(404, "Нет файла или папки начальных данных: " + Path);

    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, ec))
        if (entry.is_regular_file(ec) && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    // Directory iteration has no specified order. Paths compare as text, so 10.xml loads before
    // 9.xml.
    std::sort(files.begin(), files.end());

    int32_t added = 0;
    for (const fs::path& file : files)
        added += LoadFile(Server, file);
    return added;
}

} // namespace Seed
