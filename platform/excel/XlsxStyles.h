#pragma once
// The styles part of a package (styles.xml), kept as it is, and the cell
// formats (its cellXfs list) the cells refer to by index.
//
// Nothing of it is rebuilt: an unchanged styles part is written back byte for
// byte. A cell's locked/hidden flags or number format change by deriving a new
// cell format from the cell's one (Derive): the clone is appended to the list,
// unless an equal entry is there already, which is then reused, so deriving the
// same change twice gives the same index. Indexes never move. Import takes a
// cell format (or a conditional one) over from another book's styles.
//
// A value type: copies are independent. Not for concurrent use.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// What the object model reads of a cell format.
struct XlsxCellFormat {
    uint32_t NumFmtId = 0;
    std::string NumberFormat = "General"; // the format code
    bool Locked = true;
    bool Hidden = false; // the formula is hidden while the sheet is protected
};

// The parts of a cell format to change; unset ones stay.
struct XlsxFormatChange {
    std::optional<bool> Locked;
    std::optional<bool> Hidden;
    std::optional<std::string> NumberFormat; // a format code; built-in codes take their built-in id
};

class XlsxStyles {
public:
    // The styles of a new book: Calibri 11, one cell format (index 0, General, locked).
    XlsxStyles();
    // The styles part Text read from Part (named in errors). Raises EXlsxError when
    // the XML does not parse or is not a style sheet.
    static XlsxStyles Parse(std::string_view Part, std::string Text);

    XlsxStyles(const XlsxStyles& Other);
    XlsxStyles& operator=(const XlsxStyles& Other);
    XlsxStyles(XlsxStyles&&) noexcept;
    XlsxStyles& operator=(XlsxStyles&&) noexcept;
    ~XlsxStyles();

    // The number of cell formats; a cell's style index must be below it (or 0
    // when there are none).
    uint32_t CellFormatCount() const;
    // Raises EXlsxError when Xf is not a cell format's index.
    XlsxCellFormat CellFormat(uint32_t Xf) const;
    // The index of a cell format equal to Xf with Change applied.
    uint32_t Derive(uint32_t Xf, const XlsxFormatChange& Change);
    // The index here of cell format Xf of another book's styles: the format
    // with its font, fill, border, number format and cell-style format, each
    // taken over unless an equal one is here already. Style names stay behind.
    uint32_t Import(const XlsxStyles& From, uint32_t Xf);
    // The same for a format of conditional formatting (the dxfs list).
    uint32_t ImportDifferential(const XlsxStyles& From, uint32_t Dxf);

    // The format code of a built-in number format id, empty when the id is not built in.
    static std::string BuiltInFormat(uint32_t NumFmtId);

    bool Modified() const;
    // The part's text: as read when nothing was derived.
    std::string Xml() const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    explicit XlsxStyles(std::unique_ptr<TImpl> Impl);
};
