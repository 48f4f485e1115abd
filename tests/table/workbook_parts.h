#pragma once

// Workbooks made in memory for the tests: the parts of a minimal one, any of
// them replaced, packed with libzip.
#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

namespace tarvex::testing_support {

inline const std::string kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
inline const std::string kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline const std::string kRelationshipTypes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A worksheet part holding `rows` (the XML of its <row> elements).
inline std::string SheetXml(const std::string& rows) {
    return kXmlHead + "<worksheet xmlns=\"" + kMainNamespace + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// A shared strings part of `items` (the XML of its <si> elements).
inline std::string SharedStringsXml(const std::string& items) {
    return kXmlHead + "<sst xmlns=\"" + kMainNamespace + "\">" + items + "</sst>";
}

// The parts of a workbook of one sheet, "Лист1", with shared strings.
inline std::map<std::string, std::string> WorkbookParts(const std::string& sheet,
                                                        const std::string& sharedStrings = "") {
    const std::string relationships =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    return {
        {"[Content_Types].xml",
         kXmlHead +
             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", kXmlHead + relationships + "<Relationship Id=\"rId1\" Type=\"" +
                            kRelationshipTypes +
                            "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         kXmlHead + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
             kRelationshipTypes.substr(0, kRelationshipTypes.size() - 1) +
             "\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         kXmlHead + relationships + "<Relationship Id=\"rId1\" Type=\"" + kRelationshipTypes +
             "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             kRelationshipTypes + "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml", SharedStringsXml(sharedStrings)},
        {"xl/worksheets/sheet1.xml", sheet},
    };
}

// The parts of a workbook of two sheets, "Скрытый" (hidden) and "Видимый",
// holding `hiddenSheet` and `visibleSheet`.
inline std::map<std::string, std::string> HiddenFirstSheetParts(
    const std::string& hiddenSheet, const std::string& visibleSheet,
    const std::string& sharedStrings = "") {
    auto parts = WorkbookParts(hiddenSheet, sharedStrings);
    parts["xl/workbook.xml"] =
        kXmlHead + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
        kRelationshipTypes.substr(0, kRelationshipTypes.size() - 1) +
        "\"><sheets><sheet name=\"Скрытый\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
        "<sheet name=\"Видимый\" sheetId=\"2\" r:id=\"rId3\"/></sheets></workbook>";
    parts["xl/_rels/workbook.xml.rels"] =
        kXmlHead +
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        kRelationshipTypes + "worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
        "<Relationship Id=\"rId2\" Type=\"" + kRelationshipTypes +
        "sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" +
        kRelationshipTypes + "worksheet\" Target=\"worksheets/sheet2.xml\"/></Relationships>";
    parts["xl/worksheets/sheet2.xml"] = visibleSheet;
    return parts;
}

// The parts packed as a zip archive; those named in `stored` without
// compression.
inline std::string PackWorkbook(const std::map<std::string, std::string>& parts,
                                const std::string& stored = "") {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) throw std::runtime_error("cannot make a zip archive");
    for (const auto& [name, content] : parts) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("cannot add " + name);
        if (name == stored) {
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    if (zip_close(archive) != 0) throw std::runtime_error("cannot pack the workbook");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(size));
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

// The header row of the four required columns as shared strings 0 to 3.
inline const std::string kRequiredHeaderStrings =
    "<si><t>length</t></si><si><t>width</t></si><si><t>height</t></si><si><t>mass</t></si>";
inline const std::string kRequiredHeaderRow =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
    "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row>";

// A workbook of the four required columns and `rows` below them.
inline std::string RequiredColumnsWorkbook(const std::string& rows) {
    return PackWorkbook(WorkbookParts(SheetXml(kRequiredHeaderRow + rows), kRequiredHeaderStrings));
}

}  // namespace tarvex::testing_support
