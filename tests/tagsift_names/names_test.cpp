// Release names written the way scene and p2p groups name their releases, each with what a
// reader takes from it. Where the parser's rules read a name otherwise, the row keeps the
// reader's view and adds what the rules give, with the rule that decides, so that every
// difference between the two stays in sight here.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "tagsift/parse.hpp"

namespace tagsift {
namespace {

// The fields compared. Unset (nullptr, -1) in a reader column means "none": empty text, 0.
// Unset in a rules column means "same as the reader".
struct Fields {
  const char* type = nullptr;
  const char* artist = nullptr;
  const char* title = nullptr;
  int year = -1;
  int season = -1;
  int episode = -1;
  const char* resolution = nullptr;
  const char* version = nullptr;
  const char* group = nullptr;
};

struct Row {
  const char* name;
  Fields reader;
  Fields rules = {};
};

// clang-format off
const Row kRows[] = {
    // Movies.
    {"The.Copper.Meridian.2017.1080p.BluRay.x264-PHOBOS",
     {.type = "movie", .title = "The Copper Meridian", .year = 2017, .resolution = "1080p",
      .group = "PHOBOS"}},
    {"Lanterns.Over.Kestrel.Bay.2022.2160p.UHD.BluRay.REMUX.HDR10.HEVC.TrueHD.7.1.Atmos-WiLDCAT",
     {.type = "movie", .title = "Lanterns Over Kestrel Bay", .year = 2022, .resolution = "2160p",
      .group = "WiLDCAT"}},
    {"Driftwood.Saints.2019.720p.WEB-DL.DD5.1.H.264-PLAYNOW",
     {.type = "movie", .title = "Driftwood Saints", .year = 2019, .resolution = "720p",
      .group = "PLAYNOW"}},
    {"The.Salt.Cartographer.2015.REPACK.1080p.BluRay.x264-PHOBOS",
     {.type = "movie", .title = "The Salt Cartographer", .year = 2015, .resolution = "1080p",
      .group = "PHOBOS"}},
    {"Brass.Horizon.2020.PROPER.720p.BluRay.x264-ROVERS",
     {.type = "movie", .title = "Brass Horizon", .year = 2020, .resolution = "720p",
      .group = "ROVERS"}},
    {"Midnight.Ferryman.2016.EXTENDED.1080p.BluRay.x264-AMIABLE",
     {.type = "movie", .title = "Midnight Ferryman", .year = 2016, .resolution = "1080p",
      .group = "AMIABLE"}},
    {"Ashes.of.Verano.1999.Directors.Cut.1080p.BluRay.DTS.x264-HiDt",
     {.type = "movie", .title = "Ashes of Verano", .year = 1999, .resolution = "1080p",
      .group = "HiDt"}},
    {"Der.Stille.Wald.2018.GERMAN.DL.1080p.BluRay.x264-ROCKEFELLER",
     {.type = "movie", .title = "Der Stille Wald", .year = 2018, .resolution = "1080p",
      .group = "ROCKEFELLER"}},
    {"La.Casa.del.Faro.2021.MULTi.1080p.WEB.H264-FW",
     {.type = "movie", .title = "La Casa del Faro", .year = 2021, .resolution = "1080p",
      .group = "FW"}},
    {"Velvet.Underpass.2023.1080p.AMZN.WEB-DL.DDP5.1.H.264-FLUX",
     {.type = "movie", .title = "Velvet Underpass", .year = 2023, .resolution = "1080p",
      .group = "FLUX"}},
    {"Quartz.Empire.2024.2160p.NF.WEB-DL.DDP5.1.Atmos.DV.HDR.H.265-SMURF",
     {.type = "movie", .title = "Quartz Empire", .year = 2024, .resolution = "2160p",
      .group = "SMURF"}},
    {"Tin.Soldiers.of.Avalon.2012.DVDRip.XviD-SPRiNTER",
     {.type = "movie", .title = "Tin Soldiers of Avalon", .year = 2012, .group = "SPRiNTER"}},
    {"Hollow.Creek.2008.UNRATED.720p.BRRip.x264-ViSiON",
     {.type = "movie", .title = "Hollow Creek", .year = 2008, .resolution = "720p",
      .group = "ViSiON"}},
    {"The.Winter.Archive.2014.LIMITED.1080p.BluRay.x264-GECKOS",
     {.type = "movie", .title = "The Winter Archive", .year = 2014, .resolution = "1080p",
      .group = "GECKOS"}},
    {"Northwind.1987.REMASTERED.720p.BluRay.x264-AMIABLE",
     {.type = "movie", .title = "Northwind", .year = 1987, .resolution = "720p",
      .group = "AMIABLE"}},
    {"Crimson.Parallax.2025.HDTS.x264-NOTiME",
     {.type = "movie", .title = "Crimson Parallax", .year = 2025, .group = "NOTiME"}},
    {"Sea.of.Lanterns.2010.3D.Half-SBS.1080p.BluRay.x264-FRAGMENT",
     {.type = "movie", .title = "Sea of Lanterns", .year = 2010, .resolution = "1080p",
      .group = "FRAGMENT"}},
    {"Marigold.Station.2019.iNTERNAL.1080p.WEB.h264-WATCHER",
     {.type = "movie", .title = "Marigold Station", .year = 2019, .resolution = "1080p",
      .group = "WATCHER"}},
    {"Gravel.Kings.2021.HDR.2160p.WEB.h265-NAISU",
     {.type = "movie", .title = "Gravel Kings", .year = 2021, .resolution = "2160p",
      .group = "NAISU"}},
    {"Wolves.of.Ardent.Hill.2006.IMAX.1080p.BluRay.x264-VETO",
     {.type = "movie", .title = "Wolves of Ardent Hill", .year = 2006, .resolution = "1080p",
      .group = "VETO"}},
    {"Hidden.Ledger.2019.1080p.BluRay.DTS-HD.MA.5.1.x264-EPSiLON",
     {.type = "movie", .title = "Hidden Ledger", .year = 2019, .resolution = "1080p",
      .group = "EPSiLON"}},
    {"Silver.Lining.Road.2020.WEBRip.x264-ION10",
     {.type = "movie", .title = "Silver Lining Road", .year = 2020, .group = "ION10"}},
    {"Fireside.Tales.2013.SWEDiSH.1080p.BluRay.x264-FiLMANTiKVARiATET",
     {.type = "movie", .title = "Fireside Tales", .year = 2013, .resolution = "1080p",
      .group = "FiLMANTiKVARiATET"}},
    {"Apollo.Nine.Days.2018.Theatrical.Cut.720p.BluRay.x264-SPARKS",
     {.type = "movie", .title = "Apollo Nine Days", .year = 2018, .resolution = "720p",
      .group = "SPARKS"}},
    {"Paper.Lanterns.(2016).1080p.BluRay.x265-RARBG",
     {.type = "movie", .title = "Paper Lanterns", .year = 2016, .resolution = "1080p",
      .group = "RARBG"}},
    {"The Long Quiet (2019) [1080p] [BluRay] [x265]",
     {.type = "movie", .title = "The Long Quiet", .year = 2019, .resolution = "1080p"}},
    {"2047.Frontier.Protocol.2019.1080p.BluRay.x264-DRONES",
     {.type = "movie", .title = "2047 Frontier Protocol", .year = 2019, .resolution = "1080p",
      .group = "DRONES"}},
    // the table files "PAL" as a resolution written 576p
    {"Stone.Meadow.2004.PAL.DVDR-FiCO",
     {.type = "movie", .title = "Stone Meadow", .year = 2004, .group = "FiCO"},
     {.resolution = "576p"}},
    {"Blue.Canyon.Rising.2009.COMPLETE.BLURAY-UNTOUCHED",
     {.type = "movie", .title = "Blue Canyon Rising", .year = 2009, .group = "UNTOUCHED"}},
    {"Kite.Harbour.2017.FRENCH.720p.BluRay.x264-LOST",
     {.type = "movie", .title = "Kite Harbour", .year = 2017, .resolution = "720p",
      .group = "LOST"}},
    {"Orbit.Of.Ash.2022.1080p.WEB.H264-SLOT.mkv",
     {.type = "movie", .title = "Orbit Of Ash", .year = 2022, .resolution = "1080p",
      .group = "SLOT"}},
    {"The.Seventh.Lock.2011.1080p.BluRay.x264.DTS-WiKi",
     {.type = "movie", .title = "The Seventh Lock", .year = 2011, .resolution = "1080p",
      .group = "WiKi"}},
    {"Harrow.Fields.1974.576p.BDRip.AAC.x264-GRP",
     {.type = "movie", .title = "Harrow Fields", .year = 1974, .resolution = "576p",
      .group = "GRP"}},

    // TV episodes.
    {"Harrow.Point.S02E07.1080p.WEB.H264-GGEZ",
     {.type = "episode", .title = "Harrow Point", .season = 2, .episode = 7, .resolution = "1080p",
      .group = "GGEZ"}},
    {"Harrow.Point.S02E08.The.Reckoning.720p.HDTV.x264-SYNCOPY",
     {.type = "episode", .title = "Harrow Point", .season = 2, .episode = 8, .resolution = "720p",
      .group = "SYNCOPY"}},
    {"The.Copperfield.Files.S01E01E02.1080p.AMZN.WEB-DL.DDP5.1.H.264-NTb",
     {.type = "episode", .title = "The Copperfield Files", .season = 1, .episode = 1,
      .resolution = "1080p", .group = "NTb"}},
    {"Quarry.Lane.S03E04-E05.720p.HDTV.x264-FLEET",
     {.type = "episode", .title = "Quarry Lane", .season = 3, .episode = 4, .resolution = "720p",
      .group = "FLEET"}},
    {"Nightly.Report.2023.05.14.1080p.WEB.h264-BAE",
     {.type = "episode", .title = "Nightly Report", .year = 2023, .resolution = "1080p",
      .group = "BAE"}},
    {"The.Evening.Desk.2023.05.14.Guest.Name.720p.WEB.h264-JEBAITED",
     {.type = "episode", .title = "The Evening Desk", .year = 2023, .resolution = "720p",
      .group = "JEBAITED"}},
    {"League.Night.2024.01.09.Harbor.vs.Summit.720p.WEB.h264-SPORTSNET",
     {.type = "episode", .title = "League Night", .year = 2024, .resolution = "720p",
      .group = "SPORTSNET"}},
    {"Tidewater.1x05.HDTV.XviD-LOL",
     {.type = "episode", .title = "Tidewater", .season = 1, .episode = 5, .group = "LOL"}},
    {"Ember.Island.S03E10.FRENCH.720p.HDTV.x264-ZT",
     {.type = "episode", .title = "Ember Island", .season = 3, .episode = 10, .resolution = "720p",
      .group = "ZT"}},
    {"Ember.Island.S03E11.REPACK.1080p.WEB.H264-CAKES",
     {.type = "episode", .title = "Ember Island", .season = 3, .episode = 11, .resolution = "1080p",
      .group = "CAKES"}},
    {"Ember.Island.S03E12.PROPER.720p.HDTV.x264-KILLERS",
     {.type = "episode", .title = "Ember Island", .season = 3, .episode = 12, .resolution = "720p",
      .group = "KILLERS"}},
    {"Frostfall.S01E01.2160p.DSNP.WEB-DL.DDP5.1.Atmos.DV.HDR.H.265-FLUX",
     {.type = "episode", .title = "Frostfall", .season = 1, .episode = 1, .resolution = "2160p",
      .group = "FLUX"}},
    {"Iron.Tides.E05.720p.WEB.x264-STRiFE",
     {.type = "episode", .title = "Iron Tides", .episode = 5, .resolution = "720p",
      .group = "STRiFE"}},
    // metadata lexer: a bracketed word at the front is the site, not the group
    {"[Kaze] Starfall Academy - 07 [1080p].mkv",
     {.type = "episode", .title = "Starfall Academy", .episode = 7, .resolution = "1080p",
      .group = "Kaze"},
     {.group = ""}},
    {"Planet.Below.S01E03.Deep.Trenches.2160p.BluRay.x265-SUJAIDR",
     {.type = "episode", .title = "Planet Below", .season = 1, .episode = 3, .resolution = "2160p",
      .group = "SUJAIDR"}},
    {"Harbour.Lights.2019.S01E02.720p.HDTV.x264-MTB",
     {.type = "episode", .title = "Harbour Lights", .year = 2019, .season = 1, .episode = 2,
      .resolution = "720p", .group = "MTB"}},
    {"Kitchen.Duel.S15E112.720p.HDTV.x264-W4F",
     {.type = "episode", .title = "Kitchen Duel", .season = 15, .episode = 112,
      .resolution = "720p", .group = "W4F"}},
    {"Grand.Road.Diaries.S04E01.iNTERNAL.1080p.WEB.h264-KOGi",
     {.type = "episode", .title = "Grand Road Diaries", .season = 4, .episode = 1,
      .resolution = "1080p", .group = "KOGi"}},
    {"Night.Shift.Medics.S07E19.GERMAN.DUBBED.720p.WEB.h264-idTV",
     {.type = "episode", .title = "Night Shift Medics", .season = 7, .episode = 19,
      .resolution = "720p", .group = "idTV"}},
    {"Copper.Bay.S02E03.480p.x264-mSD",
     {.type = "episode", .title = "Copper Bay", .season = 2, .episode = 3, .resolution = "480p",
      .group = "mSD"}},
    {"Copper.Bay.S02E04.HDTV.x264-SVA[rarbg]",
     {.type = "episode", .title = "Copper Bay", .season = 2, .episode = 4, .group = "SVA"}},
    {"The.Orchard.House.S01E01.Pilot.1080p.NF.WEB-DL.DDP5.1.x264-NTG",
     {.type = "episode", .title = "The Orchard House", .season = 1, .episode = 1,
      .resolution = "1080p", .group = "NTG"}},
    {"Moonbase.Cadets.S05E22.Finale.720p.AMZN.WEBRip.DDP2.0.x264-TEPES",
     {.type = "episode", .title = "Moonbase Cadets", .season = 5, .episode = 22,
      .resolution = "720p", .group = "TEPES"}},

    // Season packs.
    {"Harrow.Point.S02.1080p.BluRay.x264-ROVERS",
     {.type = "series", .title = "Harrow Point", .season = 2, .resolution = "1080p",
      .group = "ROVERS"}},
    {"Harrow.Point.S01.COMPLETE.720p.WEB.H264-SKGTV",
     {.type = "series", .title = "Harrow Point", .season = 1, .resolution = "720p",
      .group = "SKGTV"}},
    {"Dusk.Valley.Season.3.Complete.1080p.WEBRip.x265-GalaxyTV",
     {.type = "series", .title = "Dusk Valley", .season = 3, .resolution = "1080p",
      .group = "GalaxyTV"}},
    {"Dusk.Valley.S01-S03.1080p.BluRay.x264-SHORTBREHD",
     {.type = "series", .title = "Dusk Valley", .season = 1, .resolution = "1080p",
      .group = "SHORTBREHD"}},
    {"Dusk.Valley.S01S02S03.720p.WEB-DL.x264-GRP",
     {.type = "series", .title = "Dusk Valley", .season = 1, .resolution = "720p", .group = "GRP"}},
    // tag fixes (fixBad): a marker left of the last title word becomes title text
    {"Dusk.Valley.COMPLETE.SERIES.BOXSET.1080p.BluRay.x264-GRP",
     {.type = "series", .title = "Dusk Valley", .resolution = "1080p", .group = "GRP"},
     {.title = "Dusk Valley COMPLETE SERIES"}},
    {"The.Wardens.S04.MULTi.1080p.WEB.H264-ARK01",
     {.type = "series", .title = "The Wardens", .season = 4, .resolution = "1080p",
      .group = "ARK01"}},
    {"Pinewood.Heights.S01D01.DVDR-FoV",
     {.type = "series", .title = "Pinewood Heights", .season = 1, .group = "FoV"}},
    {"Tidewater.S03.DVDRip.XviD-REWARD",
     {.type = "series", .title = "Tidewater", .season = 3, .group = "REWARD"}},
    {"Frostfall.S01.2160p.ATVP.WEB-DL.DDP5.1.HDR.H.265-FLUX",
     {.type = "series", .title = "Frostfall", .season = 1, .resolution = "2160p", .group = "FLUX"}},

    // Music.
    {"Northvane-Glass_Cathedral-WEB-2023-ENRAGED",
     {.type = "music", .artist = "Northvane", .title = "Glass Cathedral", .year = 2023,
      .group = "ENRAGED"}},
    {"The_Velvet_Foxes-Sundial-(CAT123)-CD-FLAC-2019-FATHEAD",
     {.type = "music", .artist = "The Velvet Foxes", .title = "Sundial", .year = 2019,
      .group = "FATHEAD"}},
    {"VA-Summer_Lounge_Classics_Vol_4-2CD-2021-MAHOU",
     {.type = "music", .artist = "VA", .title = "Summer Lounge Classics Vol 4", .year = 2021,
      .group = "MAHOU"}},
    {"VA-Deep_House_Sessions-(DHS042)-WEB-2022-AFO",
     {.type = "music", .artist = "VA", .title = "Deep House Sessions", .year = 2022,
      .group = "AFO"}},
    {"Mara_Lindqvist-Northern_Lights-SINGLE-WEB-2024-OND",
     {.type = "music", .artist = "Mara Lindqvist", .title = "Northern Lights", .year = 2024,
      .group = "OND"}},
    // music titles: the mix part stops at the Discography marker, so no artist split
    {"Mara_Lindqvist-Discography-WEB-FLAC-2020-GRP",
     {.type = "music", .artist = "Mara Lindqvist", .title = "Discography", .year = 2020,
      .group = "GRP"},
     {.artist = "", .title = "Mara Lindqvist"}},
    {"Ironclad_Prophets-Ashen_Crown-(Deluxe_Edition)-WEB-2021-GRP",
     {.type = "music", .artist = "Ironclad Prophets", .title = "Ashen Crown", .year = 2021,
      .group = "GRP"}},
    {"DJ_Halcyon-Live_at_Harbour_Club-SAT-05-14-2023-GRP",
     {.type = "music", .artist = "DJ Halcyon", .title = "Live at Harbour Club", .year = 2023,
      .group = "GRP"}},
    {"Stadtorchester_Linz-Symphonie_Nr_3-CD-FLAC-2001-GRP",
     {.type = "music", .artist = "Stadtorchester Linz", .title = "Symphonie Nr 3", .year = 2001,
      .group = "GRP"}},
    {"Ghost_Pilots-Neon_Transit-24BIT-96KHZ-WEB-FLAC-2022-GRP",
     {.type = "music", .artist = "Ghost Pilots", .title = "Neon Transit", .year = 2022,
      .group = "GRP"}},
    {"Ghost_Pilots-Neon_Transit-(EP)-WEB-2022-GRP",
     {.type = "music", .artist = "Ghost Pilots", .title = "Neon Transit", .year = 2022,
      .group = "GRP"}},
    {"Ghost_Pilots-Night_Drive-WEB-320KBPS-2022-GRP",
     {.type = "music", .artist = "Ghost Pilots", .title = "Night Drive", .year = 2022,
      .group = "GRP"}},
    {"Lumen_Drift-Coastline-Vinyl-FLAC-1978-GRP",
     {.type = "music", .artist = "Lumen Drift", .title = "Coastline", .year = 1978,
      .group = "GRP"}},
    {"Lumen_Drift-Coastline-REISSUE-2LP-FLAC-2015-GRP",
     {.type = "music", .artist = "Lumen Drift", .title = "Coastline", .year = 2015,
      .group = "GRP"}},
    // titles: an opening bracket ends the title
    {"Lumen_Drift-Tidal_Echoes_(Remixes)-WEB-2019-GRP",
     {.type = "music", .artist = "Lumen Drift", .title = "Tidal Echoes (Remixes)", .year = 2019,
      .group = "GRP"},
     {.title = "Tidal Echoes"}},
    {"Lumen_Drift-Harbour_Nights-OST-WEB-2016-GRP",
     {.type = "music", .artist = "Lumen Drift", .title = "Harbour Nights", .year = 2016,
      .group = "GRP"}},
    {"Various_Artists-Trance_Anthems_2017-3CD-2017-GRP",
     {.type = "music", .artist = "Various Artists", .title = "Trance Anthems 2017", .year = 2017,
      .group = "GRP"}},
    {"Lumen Drift - Coastline (2019) [FLAC]",
     {.type = "music", .artist = "Lumen Drift", .title = "Coastline", .year = 2019}},
    {"Cold_Harbor-Rust_and_Bone-2004-GRP",
     {.type = "music", .artist = "Cold Harbor", .title = "Rust and Bone", .year = 2004,
      .group = "GRP"}},
    {"Cold_Harbor-Rust_and_Bone-Promo-CDS-2004-GRP",
     {.type = "music", .artist = "Cold Harbor", .title = "Rust and Bone", .year = 2004,
      .group = "GRP"}},
    {"Cold_Harbor-Live_at_Festival_Park-DVB-2019-GRP",
     {.type = "music", .artist = "Cold Harbor", .title = "Live at Festival Park", .year = 2019,
      .group = "GRP"}},
    {"Cold_Harbor-Rust_and_Bone-MP3-320KBPS-2004-GRP",
     {.type = "music", .artist = "Cold Harbor", .title = "Rust and Bone", .year = 2004,
      .group = "GRP"}},

    // Applications.
    {"Inkwell.Studio.v3.2.1.Incl.Keygen-BTCR",
     {.type = "app", .title = "Inkwell Studio", .version = "v3.2.1", .group = "BTCR"}},
    {"Inkwell.Studio.v3.2.1.x64-BTCR",
     {.type = "app", .title = "Inkwell Studio", .version = "v3.2.1", .group = "BTCR"}},
    {"Inkwell.Studio.v3.2.1.MacOS-BTCR",
     {.type = "app", .title = "Inkwell Studio", .version = "v3.2.1", .group = "BTCR"}},
    {"Inkwell.Studio.v3.2.1.Linux.x64-BTCR",
     {.type = "app", .title = "Inkwell Studio", .version = "v3.2.1", .group = "BTCR"}},
    // date lexer: a 19xx/20xx word is a year, also inside a program's name
    {"Inkwell.Studio.2024.v25.1.0.WinAll.Incl.Patch-TBE",
     {.type = "app", .title = "Inkwell Studio 2024", .version = "v25.1.0", .group = "TBE"},
     {.year = 2024}},
    {"Tidepool.Backup.Server.v11.0.4.Multilingual.x64-RESiSTANCE",
     {.type = "app", .title = "Tidepool Backup Server", .version = "v11.0.4",
      .group = "RESiSTANCE"}},
    {"Arclight.Video.Converter.7.5.2.Portable-FOSI",
     {.type = "app", .title = "Arclight Video Converter", .version = "v7.5.2", .group = "FOSI"}},
    {"Ledgerly.Accounting.v2023.2-ENGiNE",
     {.type = "app", .title = "Ledgerly Accounting", .version = "v2023.2", .group = "ENGiNE"}},
    {"Spark.IDE.v1.8.0.macOS.ARM64-HCiSO",
     {.type = "app", .title = "Spark IDE", .version = "v1.8.0", .group = "HCiSO"}},
    {"Keystone.Firewall.v4.1.Incl.Crack.WinAll-XFORCE",
     {.type = "app", .title = "Keystone Firewall", .version = "v4.1", .group = "XFORCE"}},
    {"Nimbus.Weather.Pro.v5.2.1.ANDROiD-Lz0",
     {.type = "app", .title = "Nimbus Weather Pro", .version = "v5.2.1", .group = "Lz0"}},
    {"Orbit.Mail.Client.v2.0.1.Linux-AMPED",
     {.type = "app", .title = "Orbit Mail Client", .version = "v2.0.1", .group = "AMPED"}},
    // date lexer: a 19xx/20xx word is a year, also inside a program's name
    {"Quill.Office.Suite.2021.v16.0.4.x86.x64-DVT",
     {.type = "app", .title = "Quill Office Suite 2021", .version = "v16.0.4", .group = "DVT"},
     {.year = 2021}},
    {"Sonic.Mixer.Pro.WinAll.Incl.Keygen-CORE",
     {.type = "app", .title = "Sonic Mixer Pro", .group = "CORE"}},
    {"Vector.Forge.Pro.v12.0.Win64.ISO-MAGNiTUDE",
     {.type = "app", .title = "Vector Forge Pro", .version = "v12.0", .group = "MAGNiTUDE"}},
    {"Packet.Sniffer.Suite.v6.3.Cracked-iNViSiBLE",
     {.type = "app", .title = "Packet Sniffer Suite", .version = "v6.3", .group = "iNViSiBLE"}},

    // Games.
    {"Starbound.Frontier-CODEX",
     {.type = "game", .title = "Starbound Frontier", .group = "CODEX"}},
    {"Starbound.Frontier.Update.v1.4.2-CODEX",
     {.type = "game", .title = "Starbound Frontier", .version = "v1.4.2", .group = "CODEX"}},
    {"Ashen.Kingdoms.Definitive.Edition-RUNE",
     {.type = "game", .title = "Ashen Kingdoms", .group = "RUNE"}},
    {"Ashen.Kingdoms-TENOKE",
     {.type = "game", .title = "Ashen Kingdoms", .group = "TENOKE"}},
    // no lexer knows build numbers: "Build 11234" stays title text
    {"Harbor.Tycoon.Build.11234-TiNYiSO",
     {.type = "game", .title = "Harbor Tycoon", .group = "TiNYiSO"},
     {.title = "Harbor Tycoon Build 11234"}},
    {"Pine.Hollow.Farm-SKIDROW",
     {.type = "game", .title = "Pine Hollow Farm", .group = "SKIDROW"}},
    {"Pine.Hollow.Farm.MULTi9-PLAZA",
     {.type = "game", .title = "Pine Hollow Farm", .group = "PLAZA"}},
    {"Lantern.Depths.v2.1.GOG-DINOByTES",
     {.type = "game", .title = "Lantern Depths", .version = "v2.1", .group = "DINOByTES"}},
    {"Dragon.Harbor.NSW-VENOM",
     {.type = "game", .title = "Dragon Harbor", .group = "VENOM"}},
    {"Dragon.Harbor.Update.v1.2.0.NSW-SUXXORS",
     {.type = "game", .title = "Dragon Harbor", .version = "v1.2.0", .group = "SUXXORS"}},
    {"Neon.Racer.PS4-DUPLEX",
     {.type = "game", .title = "Neon Racer", .group = "DUPLEX"}},
    {"Neon.Racer.PS5-PPSA",
     {.type = "game", .title = "Neon Racer", .group = "PPSA"}},
    {"Skyforge.Legends.XBOX360-COMPLEX",
     {.type = "game", .title = "Skyforge Legends", .group = "COMPLEX"}},
    // the table files "PAL" as a resolution written 576p
    {"Skyforge.Legends.PAL.XBOX-TRSi",
     {.type = "game", .title = "Skyforge Legends", .group = "TRSi"},
     {.resolution = "576p"}},
    {"Pixel.Kart.USA.WiiU-LoCAL",
     {.type = "game", .title = "Pixel Kart", .group = "LoCAL"}},
    {"Mystic.Isles.EUR.PSP-PLAYASiA",
     {.type = "game", .title = "Mystic Isles", .group = "PLAYASiA"}},
    // type inference rule 6: MacOS is an app platform and the group is no known game group
    {"Ironfall.Tactics.MacOS-KSiMOS",
     {.type = "game", .title = "Ironfall Tactics", .group = "KSiMOS"},
     {.type = "app"}},
    {"Ironfall.Tactics.Plus.12.Trainer-FLiNG",
     {.type = "game", .title = "Ironfall Tactics", .group = "FLiNG"}},

    // Books.
    {"Helena_Marsh-The_Glass_Orchard-RETAiL-EPUB-eBook-GRP",
     {.type = "book", .artist = "Helena Marsh", .title = "The Glass Orchard", .group = "GRP"}},
    {"Helena.Marsh.-.The.Glass.Orchard.2019.RETAIL.EPUB.eBook-BitBook",
     {.type = "book", .artist = "Helena Marsh", .title = "The Glass Orchard", .year = 2019,
      .group = "BitBook"}},
    {"Learning.Rust.Systems.Programming.2nd.Edition.2022.PDF-RHF",
     {.type = "book", .title = "Learning Rust Systems Programming 2nd Edition", .year = 2022,
      .group = "RHF"}},
    {"Cooking.With.Fire.2021.EPUB-DiSTRiBUTiON",
     {.type = "book", .title = "Cooking With Fire", .year = 2021, .group = "DiSTRiBUTiON"}},
    // type inference rule 1: the book tag eBook hands over to the education tag OReilly
    {"OReilly.Data.Pipelines.Pocket.Reference.2021.RETAiL.ePub.eBook-ELOHiM",
     {.type = "book", .title = "Data Pipelines Pocket Reference", .year = 2021, .group = "ELOHiM"},
     {.type = "education"}},
    {"Marlowe.Pike.-.Salt.and.Stone.(2017).MOBI",
     {.type = "book", .artist = "Marlowe Pike", .title = "Salt and Stone", .year = 2017}},
    {"Dragon.Harbor.Official.Strategy.Guide.2019.PDF-GRP",
     {.type = "book", .title = "Dragon Harbor Official Strategy Guide", .year = 2019,
      .group = "GRP"}},
    {"The.Quiet.Garden.by.Helena.Marsh.2018.AZW3-GRP",
     {.type = "book", .title = "The Quiet Garden by Helena Marsh", .year = 2018, .group = "GRP"}},
    {"Practical.Home.Wiring.Guide.eBook-YUML",
     {.type = "book", .title = "Practical Home Wiring Guide", .group = "YUML"}},

    // Comics.
    {"Starlight.Rangers.012.2021.Digital.CBZ-Empire",
     {.type = "comic", .title = "Starlight Rangers 012", .year = 2021, .group = "Empire"}},
    {"Starlight Rangers 013 (2021) (Digital) (Zone-Empire).cbr",
     {.type = "comic", .title = "Starlight Rangers 013", .year = 2021, .group = "Empire"}},
    {"Ironclad.Annual.2020.Digital.Comic.CBR-DCP",
     {.type = "comic", .title = "Ironclad Annual", .year = 2020, .group = "DCP"}},
    {"Night.Warden.TPB.2019.Digital.CBZ-GRP",
     {.type = "comic", .title = "Night Warden TPB", .year = 2019, .group = "GRP"}},
    {"Starlight.Rangers.014.2022.COMiC.eBook-GRP",
     {.type = "comic", .title = "Starlight Rangers 014", .year = 2022, .group = "GRP"}},
    {"Harbor.Kids.002.1987.SCAN.CBR-GRP",
     {.type = "comic", .title = "Harbor Kids 002", .year = 1987, .group = "GRP"}},
    // version lexer: "v03" takes the ".2019" after it as part of the version
    {"Night.Warden.v03.2019.Digital.CBR-GRP",
     {.type = "comic", .title = "Night Warden", .year = 2019, .group = "GRP"},
     {.year = 0, .version = "v03.2019"}},

    // Magazines.
    // type inference rule 1: PDF is a book tag, nothing marks a magazine; the month stays title
    {"Garden.Quarterly.March.2023.PDF",
     {.type = "magazine", .title = "Garden Quarterly", .year = 2023},
     {.type = "book", .title = "Garden Quarterly March"}},
    // type inference rule 1: PDF is a book tag and nothing marks a magazine
    {"Garden.Quarterly.Issue.42.2023.PDF-GRP",
     {.type = "magazine", .title = "Garden Quarterly Issue 42", .year = 2023, .group = "GRP"},
     {.type = "book"}},
    // titles: UK is a region tag, which ends the title
    {"Tech.Review.UK.April.2023.HYBRiD.MAGAZiNE.eBook-PDFMAGS",
     {.type = "magazine", .title = "Tech Review UK", .year = 2023, .group = "PDFMAGS"},
     {.title = "Tech Review"}},
    {"Tech.Review.No.142.2023.MAGAZiNE.eBook-GRP",
     {.type = "magazine", .title = "Tech Review No 142", .year = 2023, .group = "GRP"}},
    // type inference rule 1: PDF is a book tag; book titles join every text word
    {"Railway.Modeller.June.2022.True.PDF-XRT",
     {.type = "magazine", .title = "Railway Modeller", .year = 2022, .group = "XRT"},
     {.type = "book", .title = "Railway Modeller June True"}},
    // type inference rule 1: PDF is a book tag and nothing marks a magazine
    {"Motor.Weekly.14.June.2023.PDF",
     {.type = "magazine", .title = "Motor Weekly", .year = 2023},
     {.type = "book"}},
    {"Digital.Photographer.Issue.268.2023.MAGAZiNE-GRP",
     {.type = "magazine", .title = "Digital Photographer Issue 268", .year = 2023, .group = "GRP"}},

    // Audiobooks.
    {"Helena_Marsh-The_Glass_Orchard-AUDIOBOOK-WEB-2021-GRP",
     {.type = "audiobook", .artist = "Helena Marsh", .title = "The Glass Orchard", .year = 2021,
      .group = "GRP"}},
    // book titles: without a spaced separator the name is cut at its last hyphen
    {"Helena_Marsh-The_Glass_Orchard-Unabridged-AUDIOBOOK-WEB-EN-2021-GRP",
     {.type = "audiobook", .artist = "Helena Marsh", .title = "The Glass Orchard", .year = 2021,
      .group = "GRP"},
     {.artist = "Helena Marsh-The Glass Orchard", .title = "Unabridged"}},
    {"Helena_Marsh-Salt_Roads-AUDiOBOOK-MP3-2020-GRP",
     {.type = "audiobook", .artist = "Helena Marsh", .title = "Salt Roads", .year = 2020,
      .group = "GRP"}},
    // book titles: every text word joins the title, bracketed ones too
    {"Marlowe.Pike.-.The.Tin.Crown.(Unabridged).MP3.AUDiOBOOK",
     {.type = "audiobook", .artist = "Marlowe Pike", .title = "The Tin Crown"},
     {.title = "The Tin Crown Unabridged"}},
    // book titles: every text word joins the title, bracketed ones too
    {"Marlowe_Pike-The_Tin_Crown_(Read_by_Tom_Reed)-AUDIOBOOK-WEB-2022-GRP",
     {.type = "audiobook", .artist = "Marlowe Pike", .title = "The Tin Crown", .year = 2022,
      .group = "GRP"},
     {.title = "The Tin Crown Read by Tom Reed"}},
    // type inference rule 2: two hyphen-enclosed markers (DE, 2019) make music
    {"Helena_Marsh-Der_Glasgarten-Hoerbuch-DE-2019-GRP",
     {.type = "audiobook", .artist = "Helena Marsh", .title = "Der Glasgarten", .year = 2019,
      .group = "GRP"},
     {.type = "music", .artist = "Helena Marsh-Der Glasgarten", .title = "Hoerbuch"}},

    // Training courses.
    // "Complete" is the marker COMPLETE; the title starts at the first text word
    {"Udemy.Complete.Python.Bootcamp.2023-GRP",
     {.type = "education", .title = "Complete Python Bootcamp", .year = 2023, .group = "GRP"},
     {.title = "Python Bootcamp"}},
    {"Udemy.Mastering.Docker.And.Kubernetes.TUTORiAL-SKiLLUP",
     {.type = "education", .title = "Mastering Docker And Kubernetes", .group = "SKiLLUP"}},
    // type inference rule 1: "Advanced" is the music marker ADVANCE, the rightmost typed tag
    {"Lynda.Advanced.Excel.Formulas-ELOHiM",
     {.type = "education", .title = "Advanced Excel Formulas", .group = "ELOHiM"},
     {.type = "music", .title = "Lynda"}},
    // "Web" is the source tag WEB, which ends the title
    {"Pluralsight.Building.Web.APIs.with.ASP.NET.Core-iLLiTERATE",
     {.type = "education", .title = "Building Web APIs with ASP NET Core", .group = "iLLiTERATE"},
     {.title = "Building"}},
    {"LinkedIn.Learning.Python.Essential.Training-XQZT",
     {.type = "education", .title = "Python Essential Training", .group = "XQZT"}},
    {"Skillshare.Watercolor.Landscapes.for.Beginners-BOOKWARE",
     {.type = "education", .title = "Watercolor Landscapes for Beginners", .group = "BOOKWARE"}},
    {"CBT.Nuggets.CompTIA.Network.Plus-JGTiSO",
     {.type = "education", .title = "CompTIA Network Plus", .group = "JGTiSO"}},
    {"Sonic.Academy.Mixing.Masterclass.TUTORiAL-SONiTUS",
     {.type = "education", .title = "Mixing Masterclass", .group = "SONiTUS"}},
    {"Craft.Beer.Basics.TUTORiAL-DECiBEL",
     {.type = "education", .title = "Craft Beer Basics", .group = "DECiBEL"}},
    {"Packt.Hands-On.Machine.Learning.with.Python-GRP",
     {.type = "education", .title = "Hands-On Machine Learning with Python", .group = "GRP"}},

    // Folders inside releases, which name no release.
    {"Sample", {.type = "", .title = "Sample"}},
    {"Proof", {.type = "", .title = "Proof"}},
    {"Subs", {.type = "", .title = "Subs"}},
    {"misc", {.type = "", .title = "misc"}},
};
// clang-format on

const char* orNone(const char* rules, const char* reader) {
  if (rules != nullptr) return rules;
  return reader != nullptr ? reader : "";
}

std::int64_t orNone(int rules, int reader) {
  if (rules >= 0) return rules;
  return reader >= 0 ? reader : 0;
}

// The compared fields on one line, written the way the table writes them, so that a
// failure shows the whole difference at once.
std::string describe(std::string_view type, std::string_view artist, std::string_view title,
                     std::int64_t year, std::int64_t season, std::int64_t episode,
                     std::string_view resolution, std::string_view version,
                     std::string_view group) {
  return fmt::format(
      ".type = \"{}\", .artist = \"{}\", .title = \"{}\", .year = {}, .season = {}, "
      ".episode = {}, .resolution = \"{}\", .version = \"{}\", .group = \"{}\"",
      type, artist, title, year, season, episode, resolution, version, group);
}

// The fields a row expects: the reader's, with the rules column's values over them.
std::string expected(const Row& row) {
  const Fields& a = row.reader;
  const Fields& b = row.rules;
  return describe(orNone(b.type, a.type), orNone(b.artist, a.artist), orNone(b.title, a.title),
                  orNone(b.year, a.year), orNone(b.season, a.season),
                  orNone(b.episode, a.episode), orNone(b.resolution, a.resolution),
                  orNone(b.version, a.version), orNone(b.group, a.group));
}

// Every row is checked: against what the rules give where the row says so, otherwise
// against the reader's expectation.
void expectRow(const Row& row) {
  const Release r = ParseString(row.name);
  const std::string got = describe(String(r.Type), r.Artist, r.Title, r.Year, r.Series,
                                   r.Episode, r.Resolution, r.Version, r.Group);
  EXPECT_EQ(got, expected(row)) << row.name;
}

// One test per category a reader files the names under, "none" for folders that are no
// release.
class Names : public ::testing::TestWithParam<std::string> {};

TEST_P(Names, ReadAsTheTableSays) {
  const std::string want = GetParam() == "none" ? "" : GetParam();
  int rows = 0;
  for (const Row& row : kRows) {
    if (want != orNone(nullptr, row.reader.type)) continue;
    ++rows;
    expectRow(row);
  }
  EXPECT_GE(rows, 4);
}

INSTANTIATE_TEST_SUITE_P(Categories, Names,
                         ::testing::Values("app", "audiobook", "book", "comic", "education",
                                           "episode", "game", "magazine", "movie", "music",
                                           "series", "none"),
                         [](const auto& testInfo) { return testInfo.param; });

// The fields of a row's rules column that only repeat the reader's value.
std::vector<std::string> repeated(const Row& row) {
  std::vector<std::string> out;
  const Fields& a = row.reader;
  const Fields& b = row.rules;
  auto text = [&](const char* field, const char* rules, const char* reader) {
    if (rules != nullptr && std::string_view(rules) == orNone(nullptr, reader)) {
      out.emplace_back(field);
    }
  };
  auto number = [&](const char* field, int rules, int reader) {
    if (rules >= 0 && rules == orNone(-1, reader)) out.emplace_back(field);
  };
  text("type", b.type, a.type);
  text("artist", b.artist, a.artist);
  text("title", b.title, a.title);
  number("year", b.year, a.year);
  number("season", b.season, a.season);
  number("episode", b.episode, a.episode);
  text("resolution", b.resolution, a.resolution);
  text("version", b.version, a.version);
  text("group", b.group, a.group);
  return out;
}

// A rules column says what differs from the reader, and only that.
TEST(NamesTable, RowsAreWellFormed) {
  const std::set<std::string> known{"",        "app",  "audiobook", "book",  "comic", "education",
                                    "episode", "game", "magazine",  "movie", "music", "series"};
  std::set<std::string_view> seen;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.reader.type, nullptr);
    EXPECT_TRUE(known.contains(row.reader.type));
    if (row.rules.type != nullptr) {
      EXPECT_TRUE(known.contains(row.rules.type));
    }
    EXPECT_EQ(repeated(row), std::vector<std::string>{});
    EXPECT_TRUE(seen.insert(row.name).second) << "listed twice";
  }
}

}  // namespace
}  // namespace tagsift
