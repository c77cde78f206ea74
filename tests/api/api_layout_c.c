/* The host-record layout pins under a C compiler. */
#include "api_layout.inc"

size_t qd_c_settings_size(void);

size_t qd_c_settings_size(void)
{
    return sizeof(mxf_m_settings) + sizeof(qd_callbacks_t);
}
