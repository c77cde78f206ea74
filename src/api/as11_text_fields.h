// The text fields of the host's AS-11 Core and UK DPP records, in field
// order, with the engine record member each is translated into. One list
// decides both what the translation copies and which texts the content
// checks measure against the 65,535-byte limit of a written item.
#pragma once

#include <string>

#include "common/meta_records.h"
#include "qd_mux_mxf.h"

// Calls visit(field name, host text, member, written) for every text of an
// AS-11 Core record. Every text is copied; `written` is false for the
// closed-captions language when no closed captions are present, since the
// framework then writes no such item.
template <class Visit>
void ForEachAs11CoreText(const as11_core_meta_info& in, Visit&& visit)
{
    using R = as11_core_record;
    visit("as11_series_title", in.as11_series_title, &R::as11_series_title, true);
    visit("as11_programme_title", in.as11_programme_title, &R::as11_programme_title, true);
    visit("as11_episode_title_number", in.as11_episode_title_number, &R::as11_episode_title_number, true);
    visit("as11_shim_name", in.as11_shim_name, &R::as11_shim_name, true);
    visit("as11_primary_audio_language", in.as11_primary_audio_language, &R::as11_primary_audio_language, true);
    visit("as11_closed_captions_language", in.as11_closed_captions_language, &R::as11_closed_captions_language,
          in.as11_closed_captions_present != 0);
}

// Calls visit(field name, host text, member) for every text of a UK DPP
// record that the translation copies, which are exactly the texts the
// framework writes: optional texts only when given, the texts that depend
// on another field only under its condition.
template <class Visit>
void ForEachUkDppText(const ukdpp_meta_info& in, Visit&& visit)
{
    using R = ukdpp_record;
    visit("ukdpp_production_number", in.ukdpp_production_number, &R::ukdpp_production_number);
    visit("ukdpp_synopsis", in.ukdpp_synopsis, &R::ukdpp_synopsis);
    visit("ukdpp_originator", in.ukdpp_originator, &R::ukdpp_originator);
    if (in.ukdpp_other_identifier) {
        visit("ukdpp_other_identifier", in.ukdpp_other_identifier, &R::ukdpp_other_identifier);
        visit("ukdpp_other_identifier_type", in.ukdpp_other_identifier_type, &R::ukdpp_other_identifier_type);
    }
    if (in.ukdpp_genre)
        visit("ukdpp_genre", in.ukdpp_genre, &R::ukdpp_genre);
    if (in.ukdpp_distributor)
        visit("ukdpp_distributor", in.ukdpp_distributor, &R::ukdpp_distributor);
    if (in.ukdpp_pse_pass == 0 || in.ukdpp_pse_pass == 1) {
        visit("ukdpp_pse_manufacturer", in.ukdpp_pse_manufacturer, &R::ukdpp_pse_manufacturer);
        visit("ukdpp_pse_version", in.ukdpp_pse_version, &R::ukdpp_pse_version);
    }
    if (in.ukdpp_video_comments)
        visit("ukdpp_video_comments", in.ukdpp_video_comments, &R::ukdpp_video_comments);
    visit("ukdpp_secondary_audio_language", in.ukdpp_secondary_audio_language, &R::ukdpp_secondary_audio_language);
    visit("ukdpp_tertiary_audio_language", in.ukdpp_tertiary_audio_language, &R::ukdpp_tertiary_audio_language);
    if (in.ukdpp_audio_comments)
        visit("ukdpp_audio_comments", in.ukdpp_audio_comments, &R::ukdpp_audio_comments);
    if (in.ukdpp_open_captions_present != 0)
        visit("ukdpp_open_captions_language", in.ukdpp_open_captions_language, &R::ukdpp_open_captions_language);
    if (in.ukdpp_programme_has_text == 1)
        visit("ukdpp_programme_text_language", in.ukdpp_programme_text_language, &R::ukdpp_programme_text_language);
    visit("ukdpp_contact_email", in.ukdpp_contact_email, &R::ukdpp_contact_email);
    visit("ukdpp_contact_telephone_number", in.ukdpp_contact_telephone_number, &R::ukdpp_contact_telephone_number);
}
