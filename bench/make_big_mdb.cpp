// Makes a large Access database for the import benchmark out of a small one that Access wrote:
// the data pages of one table are repeated until the file has the size asked for, and the
// table's page map is written anew to name them all. Apart from the new map and the keys
// numbered anew, every page is a copy of one that Access made; readers see the table's rows
// many times over.
//
// Usage: make_big_mdb SOURCE.mdb TABLE OUT.mdb MEGABYTES [KEY]
// KEY names a 4-byte integer column that is unique: it is numbered anew in every copied row.
// Only Jet 4 files whose pages are not encoded can be grown this way.
// glib first: libmdb's header includes it inside extern "C".
#include <glib.h>
#include <mdbtools.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

uint32_t Get32(const std::vector<unsigned char>& page, size_t at) {
    return page[at] | (page[at + 1] << 8) | (page[at + 2] << 16) | (uint32_t(page[at + 3]) << 24);
}
void Put32(std::vector<unsigned char>& page, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        page[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "make_big_mdb: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6)
        return Fail("usage: make_big_mdb SOURCE.mdb TABLE OUT.mdb MEGABYTES [KEY]");
    const std::string out = argv[3];
    const uint64_t wanted = std::stoull(argv[4]) * 1024 * 1024;
    std::filesystem::copy_file(argv[1], out, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(out, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);

    MdbHandle* mdb = mdb_open(out.c_str(), MDB_NOFLAGS);
    if (!mdb)
        return Fail("not an Access database");
    if (mdb->f->jet_version != MDB_VER_JET4 || mdb->f->db_key != 0)
        return Fail("only Jet 4 files with plain pages can be grown");
    mdb_read_catalog(mdb, MDB_TABLE);
    MdbTableDef* table = mdb_read_table_by_name(mdb, argv[2], MDB_TABLE);
    if (!table)
        return Fail(std::string("no table ") + argv[2]);
    const size_t pageSize = mdb->fmt->pg_size;
    const uint32_t owner = table->entry->table_pg;
    const uint16_t rowCountAt = mdb->fmt->row_count_offset;
    const uint16_t mapPointerAt = mdb->fmt->tab_usage_map_offset;
    const size_t mapSize = table->map_sz;
    if (mapSize < 5)
        return Fail("the table's page map is too small to be rewritten");
    int keyAt = -1;  // within a row's fixed part
    if (argc == 6) {
        mdb_read_columns(table);
        for (unsigned i = 0; i < table->num_cols; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            if (std::strcmp(col->name, argv[5]) == 0 && col->col_type == MDB_LONGINT)
                keyAt = col->fixed_offset;
        }
        if (keyAt < 0)
            return Fail(std::string("no integer column ") + argv[5]);
    }
    mdb_free_tabledef(table);
    mdb_close(mdb);

    std::fstream file(out, std::ios::in | std::ios::out | std::ios::binary);
    auto read = [&](uint32_t number) {
        std::vector<unsigned char> page(pageSize);
        file.seekg(std::streamoff(number) * pageSize);
        file.read(reinterpret_cast<char*>(page.data()), std::streamsize(pageSize));
        return page;
    };
    auto write = [&](uint32_t number, const std::vector<unsigned char>& page) {
        file.seekp(std::streamoff(number) * pageSize);
        file.write(reinterpret_cast<const char*>(page.data()), std::streamsize(pageSize));
    };
    file.seekg(0, std::ios::end);
    const uint32_t pages = static_cast<uint32_t>(uint64_t(file.tellg()) / pageSize);

    // The table's data pages: type 1, owned by its definition page.
    std::vector<std::vector<unsigned char>> data;
    std::vector<uint32_t> used;
    for (uint32_t n = 1; n < pages; ++n) {
        std::vector<unsigned char> page = read(n);
        if (page[0] == 0x01 && Get32(page, 4) == owner) {
            used.push_back(n);
            data.push_back(std::move(page));
        }
    }
    if (data.empty())
        return Fail("the table has no data pages");

    // One bitmap page of the map covers (page size - 4) * 8 pages.
    const uint64_t coverable = uint64_t(pageSize - 4) * 8;
    const uint32_t bitmap = pages;
    uint32_t next = pages + 1;
    uint64_t copies = 0;
    uint32_t key = 1000000;
    while (uint64_t(next) * pageSize < wanted && next < coverable) {
        std::vector<unsigned char> page = data[copies % data.size()];
        const unsigned rows = page[rowCountAt] | (page[rowCountAt + 1] << 8);
        for (unsigned r = 0; keyAt >= 0 && r < rows; ++r) {
            const size_t slot = rowCountAt + 2 + r * 2;
            const unsigned at = page[slot] | (page[slot + 1] << 8);
            if (at & 0xc000)  // deleted, or only pointing elsewhere
                continue;
            // A row starts with its column count (2 bytes), then the fixed columns.
            Put32(page, (at & 0x1fff) + 2 + keyAt, key++);
        }
        write(next, page);
        used.push_back(next);
        ++next;
        ++copies;
    }

    std::vector<unsigned char> map(pageSize, 0);
    map[0] = 0x05;  // a page of usage bitmaps
    map[1] = 0x01;
    for (uint32_t n : used)
        map[4 + n / 8] |= static_cast<unsigned char>(1u << (n % 8));
    write(bitmap, map);

    // The map itself, in its row: type 1, "the pages named by this bitmap page".
    // The map is a row of some data page, named in the definition by page and row in one
    // number.
    const uint32_t mapPointer = Get32(read(owner), mapPointerAt);
    const uint32_t mapPageNumber = mapPointer >> 8;
    const unsigned mapRow = mapPointer & 0xff;
    std::vector<unsigned char> holder = read(mapPageNumber);
    const size_t slot = rowCountAt + 2 + mapRow * 2;
    const size_t mapAt = (holder[slot] | (holder[slot + 1] << 8)) & 0x1fff;
    std::memset(holder.data() + mapAt, 0, mapSize);
    holder[mapAt] = 0x01;
    Put32(holder, mapAt + 1, bitmap);
    write(mapPageNumber, holder);

    file.close();
    if (!file)
        return Fail("writing failed");
    std::printf("%s: %u pages, %zu of them with rows of %s\n", out.c_str(), next, used.size(),
                argv[2]);
    return 0;
}
