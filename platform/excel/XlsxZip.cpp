/*
 * Unpacks an archive held in memory into named entries and packs entries into one, with libzip
 * doing the format work. Read opens the bytes, tests the entry count, and then tests each entry's
 * name and declared size before ReadEntry allocates and fills its string. Write gives every entry
 * to the archive, but the packing happens in zip_close, after which the result is read from the
 * buffer. Ownership of libzip objects moves between the smart pointers and the library at fixed
 * points, so the order of the release and keep calls matters.
 */
#include "platform/excel/XlsxZip.h"

#include "platform/excel/XlsxError.h"
#include "platform/excel/XlsxOpc.h"

#include <zip.h>

#include <cstdio>
#include <memory>
#include <unordered_set>

namespace XlsxZip {

namespace {

// Discarding closes the archive without writing anything, which suits both a finished read and a
// write given up halfway.
struct TArchiveCloser {
    void operator()(zip_t* Archive) const { zip_discard(Archive); }
};
struct TFileCloser {
    void operator()(zip_file_t* File) const { zip_fclose(File); }
};
struct TSourceFreer {
    void operator()(zip_source_t* Source) const { zip_source_free(Source); }
};

using TArchive = std::unique_ptr<zip_t, TArchiveCloser>;
using TFile = std::unique_ptr<zip_file_t, TFileCloser>;
using TSource = std::unique_ptr<zip_source_t, TSourceFreer>;

// zlib's own default: the library's is its slowest level, which costs four
// times the time for a few per cent of size on sheet XML.
constexpr zip_uint32_t DeflateLevel = 6;

[[noreturn]] void Damaged(const std::string& Detail)
{
    throw EXlsxError("Not an .xlsx package: the zip archive is damaged or truncated (" + Detail + ")");
}

std::string ReadEntry(zip_t* Archive, zip_uint64_t Index, const std::string& Name, zip_uint64_t Size)
{
    TFile File(zip_fopen_index(Archive, Index, 0));
    if (!File) {
        const int Code = zip_error_code_zip(zip_get_error(Archive));
        // Encryption is told apart from damage, because such an archive may be sound and the user
        // needs a different message.
        if (Code == ZIP_ER_NOPASSWD || Code == ZIP_ER_ENCRNOTSUPP)
            throw EXlsxError("Part " + Name + " is encrypted");
        Damaged(Name + ": " + zip_error_strerror(zip_get_error(Archive)));
    }
    std::string Data(Size, '\0');
    zip_uint64_t Done = 0;
    // zip_fread may return fewer bytes than asked for, so the loop goes on until Size is reached.
    // An entry of size 0 skips it and still gets the final check below.
    while (Done < Size) {
        const zip_int64_t N = zip_fread(File.get(), Data.data() + Done, Size - Done);
        if (N < 0)
            Damaged(Name + ": " + zip_error_strerror(zip_file_get_error(File.get())));
        if (N == 0)
            Damaged(Name + ": the entry ends early");
        Done += static_cast<zip_uint64_t>(N);
    }
    // Reading past the end makes the library check the entry's CRC.
    char Extra;
    // Only 0 is a proper end: a negative result is a failed check, and 1 means the entry holds
    // more than its declared size.
    if (zip_fread(File.get(), &Extra, 1) != 0)
        Damaged(Name + ": " + zip_error_strerror(zip_file_get_error(File.get())));
    return Data;
}

} // namespace

std::vector<XlsxZipEntry> Read(std::string_view Bytes, const XlsxZipLimits& Limits)
{
    // The library takes no bytes at all for an archive without entries.
    if (Bytes.empty())
        throw EXlsxError("Not an .xlsx package: the file is empty");
    zip_error_t Error;
    zip_error_init(&Error);
    // The 0 tells libzip not to free the bytes. It does not copy them either, so Bytes must stay
    // valid until the archive is closed, which happens before Read returns.
    TSource Source(zip_source_buffer_create(Bytes.data(), Bytes.size(), 0, &Error));
    if (!Source) {
        // The message belongs to Error, so it is copied before zip_error_fini releases it.
        const std::string Detail = zip_error_strerror(&Error);
        zip_error_fini(&Error);
        Damaged(Detail);
    }
    TArchive Archive(zip_open_from_source(Source.get(), ZIP_RDONLY | ZIP_CHECKCONS, &Error));
    if (!Archive) {
        const std::string Detail = zip_error_strerror(&Error);
        zip_error_fini(&Error);
        Damaged(Detail);
    }
    // The archive owns the source now.
    (void)Source.release();
    zip_error_fini(&Error);

    const zip_int64_t Count = zip_get_num_entries(Archive.get(), 0);
    if (Count < 0)
        Damaged(zip_error_strerror(zip_get_error(Archive.get())));
    // Count includes directory entries, although they are skipped below.
    if (static_cast<uint64_t>(Count) > Limits.MaxEntries)
        throw EXlsxError("Not an .xlsx package: it holds " + std::to_string(Count) + " entries, more than " +
                         std::to_string(Limits.MaxEntries));

    std::vector<XlsxZipEntry> Entries;
    std::unordered_set<std::string> Seen;
    uint64_t Total = 0;
    for (zip_uint64_t I = 0; I < static_cast<zip_uint64_t>(Count); ++I) {
        zip_stat_t Stat;
        zip_stat_init(&Stat);
        // The valid bits tell which fields libzip filled in; the name and the size are both needed
        // before anything is unpacked.
        if (zip_stat_index(Archive.get(), I, 0, &Stat) != 0 || !(Stat.valid & ZIP_STAT_NAME) ||
            !(Stat.valid & ZIP_STAT_SIZE))
            Damaged(zip_error_strerror(zip_get_error(Archive.get())));
        std::string Name = Stat.name;
        if (!Name.empty() && Name.back() == '/')
            continue;
        // Names are compared in their XlsxOpc::LowerName form, while the result keeps the name as
        // stored.
        if (!Seen.insert(XlsxOpc::LowerName(Name)).second)
            throw EXlsxError("Not an .xlsx package: part " + Name + " is stored twice");
        if (Stat.size > Limits.MaxPartSize)
            throw EXlsxError("Part " + Name + " unpacks to " + std::to_string(Stat.size) +
                             " bytes, more than the limit of " + std::to_string(Limits.MaxPartSize));
        // The sum is tested before the entry is unpacked, so the entry that would pass the limit
        // is never read.
        Total += Stat.size;
        if (Total > Limits.MaxTotalSize)
            throw EXlsxError("The package unpacks to more than the limit of " +
                             std::to_string(Limits.MaxTotalSize) + " bytes");
        std::string Data = ReadEntry(Archive.get(), I, Name, Stat.size);
        Entries.push_back({std::move(Name), std::move(Data)});
    }
    return Entries;
}

std::string Write(std::span<const XlsxZipEntry> Entries)
{
    zip_error_t Error;
    zip_error_init(&Error);
    // With no initial data this is an empty memory buffer that libzip enlarges as it writes.
    TSource Buffer(zip_source_buffer_create(nullptr, 0, 0, &Error));
    if (!Buffer) {
        zip_error_fini(&Error);
        throw EXlsxError("Cannot pack the package: out of memory");
    }
    TArchive Archive(zip_open_from_source(Buffer.get(), ZIP_TRUNCATE, &Error));
    if (!Archive) {
        const std::string Detail = zip_error_strerror(&Error);
        zip_error_fini(&Error);
        throw EXlsxError("Cannot pack the package (" + Detail + ")");
    }
    zip_error_fini(&Error);
    // The archive owns the buffer now; a second reference keeps it past closing,
    // when the packed bytes are read from it.
    zip_source_keep(Buffer.get());

    const auto Fail = [&](const std::string& Name) {
        throw EXlsxError("Cannot pack part " + Name + " (" + zip_error_strerror(zip_get_error(Archive.get())) +
                         ")");
    };
    for (const XlsxZipEntry& Entry : Entries) {
        // The entry's bytes are not copied here. They are read in zip_close, so Entries must stay
        // unchanged until then.
        zip_source_t* Data = zip_source_buffer(Archive.get(), Entry.Data.data(), Entry.Data.size(), 0);
        if (!Data)
            Fail(Entry.Name);
        // Success hands Data to the archive; on failure it still belongs to this function and is
        // freed below. Without an overwrite flag a name that was already added is refused, so a
        // repeated name ends in Fail.
        const zip_int64_t Index = zip_file_add(Archive.get(), Entry.Name.c_str(), Data, ZIP_FL_ENC_UTF_8);
        if (Index < 0) {
            zip_source_free(Data);
            Fail(Entry.Name);
        }
        const auto At = static_cast<zip_uint64_t>(Index);
        // A DOS date holds the years since 1980 from bit 9, the month from bit 5 and the day in
        // the low bits, so year 0, month 1, day 1 is 32 + 1 = 33.
        if (zip_set_file_compression(Archive.get(), At, ZIP_CM_DEFLATE, DeflateLevel) != 0 ||
            zip_file_set_dostime(Archive.get(), At, 0, (1 << 5) | 1, 0) != 0)
            Fail(Entry.Name);
    }
    // zip_close frees the archive only when it succeeds. After a failure Archive still owns it, so
    // Fail can read its error; after success it must be released, or the closer would free it
    // again.
    if (zip_close(Archive.get()) != 0)
        Fail("archive");
    (void)Archive.release();

    if (zip_source_open(Buffer.get()) != 0)
        throw EXlsxError("Cannot read the packed package back");
    std::string Bytes;
    // The size is found by seeking to the end and asking for the position; the second seek goes
    // back so that the read starts at the first byte.
    zip_source_seek(Buffer.get(), 0, SEEK_END);
    const zip_int64_t Size = zip_source_tell(Buffer.get());
    zip_source_seek(Buffer.get(), 0, SEEK_SET);
    if (Size > 0) {
        Bytes.resize(static_cast<std::size_t>(Size));
        if (zip_source_read(Buffer.get(), Bytes.data(), static_cast<zip_uint64_t>(Size)) != Size) {
            zip_source_close(Buffer.get());
            throw EXlsxError("Cannot read the packed package back");
        }
    }
    zip_source_close(Buffer.get());
    return Bytes;
}

} // namespace XlsxZip
