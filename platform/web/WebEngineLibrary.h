/*
 * Turns each listed engine function name into an expression that yields that function's address,
 * so calls read as if the library were linked. The first run of a call site goes through
 * engineFunction to engineHandle, which opens the library once for the process, and then to dlsym;
 * later runs at that site reuse a static pointer. A failed open therefore aborts at the first
 * engine call, so openEngineLibrary has to be checked before any of them. The real headers must
 * come before the defines: they supply the types that decltype reads, and a define seen first
 * would rewrite their declarations.
 */
#pragma once
// The engine's headers, with every function of the engine's libraries (WebKitGTK, its
// script engine, GTK and GDK, the HTTP library) that this folder calls looked up in the
// library opened at run time (WebEngineLibrary.cpp) instead of bound by the loader: linked,
// those libraries and the hundred and fifty they need took about a tenth of a second of
// every start of the app, which opens a page only when a user asks for one. GLib, GObject
// and cairo stay linked (the text and drawing code uses them from the start).
//
// Include this file in place of the engine's headers, in the one source that drives the
// engine. A new engine function is added to the list below; without it the program does
// not link (nothing links the engine's libraries).
#include <cairo.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace web {

// Opens the engine's library (once; thread-safe): false, said once in the log, when it
// cannot be opened.
bool openEngineLibrary();
// The address of an engine function; the program stops with the name when the library
// lacks it (an engine older than the headers built against).
void* engineFunction(const char* name);

}  // namespace web

// Each call site keeps the address it looked up.
#define KVX_ENGINE_FUNCTION(name)                                                                 \
  ([]() noexcept {                                                                                \
    static const auto function = reinterpret_cast<decltype(&::name)>(web::engineFunction(#name)); \
    return function;                                                                              \
  }())

// A macro is not expanded again inside its own expansion, so the inner name stays as written:
// #name gives dlsym the plain symbol, and decltype(&::name) takes the header's type. decltype does
// not evaluate its operand, so no link-time reference arises. Inline code inside the headers was
// read before these defines and is not redirected.
#define gdk_display_get_default_seat KVX_ENGINE_FUNCTION(gdk_display_get_default_seat)
// Freeing an event also drops a reference on the window stored in it, so code that stores a
// borrowed window there must take a reference first.
#define gdk_event_free KVX_ENGINE_FUNCTION(gdk_event_free)
#define gdk_event_new KVX_ENGINE_FUNCTION(gdk_event_new)
#define gdk_event_set_device KVX_ENGINE_FUNCTION(gdk_event_set_device)
// Maps a key value to hardware keys of the current layout and returns false when none has it. The
// array it hands out is the caller's to g_free.
#define gdk_keymap_get_entries_for_keyval KVX_ENGINE_FUNCTION(gdk_keymap_get_entries_for_keyval)
#define gdk_keymap_get_for_display KVX_ENGINE_FUNCTION(gdk_keymap_get_for_display)
#define gdk_seat_get_keyboard KVX_ENGINE_FUNCTION(gdk_seat_get_keyboard)
#define gdk_seat_get_pointer KVX_ENGINE_FUNCTION(gdk_seat_get_pointer)
// The get_type functions in this list are rarely seen in source: cast macros such as GDK_WINDOW()
// or GTK_CONTAINER() expand to them. A new cast can therefore need a new entry here.
#define gdk_window_get_type KVX_ENGINE_FUNCTION(gdk_window_get_type)
#define gtk_container_add KVX_ENGINE_FUNCTION(gtk_container_add)
#define gtk_container_get_type KVX_ENGINE_FUNCTION(gtk_container_get_type)
// gtk_init would end the program without a display; this form returns false and lets the caller
// carry on.
#define gtk_init_check KVX_ENGINE_FUNCTION(gtk_init_check)
#define gtk_offscreen_window_new KVX_ENGINE_FUNCTION(gtk_offscreen_window_new)
// GTK itself holds a reference to a toplevel window, so dropping one's own does not end it; this
// does, and destroys the widgets inside too.
#define gtk_widget_destroy KVX_ENGINE_FUNCTION(gtk_widget_destroy)
#define gtk_widget_event KVX_ENGINE_FUNCTION(gtk_widget_event)
#define gtk_widget_get_display KVX_ENGINE_FUNCTION(gtk_widget_get_display)
#define gtk_widget_get_scale_factor KVX_ENGINE_FUNCTION(gtk_widget_get_scale_factor)
#define gtk_widget_get_type KVX_ENGINE_FUNCTION(gtk_widget_get_type)
// Null until the widget is realized, and borrowed from the widget, which matters when the window
// goes into an event.
#define gtk_widget_get_window KVX_ENGINE_FUNCTION(gtk_widget_get_window)
#define gtk_widget_grab_focus KVX_ENGINE_FUNCTION(gtk_widget_grab_focus)
// A size request is a minimum, and a window does not go below what its child asks for. Shrinking a
// view in its window thus means lowering this request as well as calling gtk_window_resize.
#define gtk_widget_set_size_request KVX_ENGINE_FUNCTION(gtk_widget_set_size_request)
#define gtk_widget_show_all KVX_ENGINE_FUNCTION(gtk_widget_show_all)
#define gtk_window_get_type KVX_ENGINE_FUNCTION(gtk_window_get_type)
#define gtk_window_resize KVX_ENGINE_FUNCTION(gtk_window_resize)
// New script values are created in a context, so an answer to a page's call takes the context of a
// value that came with the call.
#define jsc_value_get_context KVX_ENGINE_FUNCTION(jsc_value_get_context)
#define jsc_value_is_null KVX_ENGINE_FUNCTION(jsc_value_is_null)
#define jsc_value_is_number KVX_ENGINE_FUNCTION(jsc_value_is_number)
#define jsc_value_is_string KVX_ENGINE_FUNCTION(jsc_value_is_string)
// Converted to text, undefined would become the word "undefined", while the tests expect an empty
// string for it, so it has to be told apart before conversion.
#define jsc_value_is_undefined KVX_ENGINE_FUNCTION(jsc_value_is_undefined)
#define jsc_value_new_boolean KVX_ENGINE_FUNCTION(jsc_value_new_boolean)
// The tests expect a native function that returns nullopt to resolve to null in the page, not to
// undefined or an empty string.
#define jsc_value_new_null KVX_ENGINE_FUNCTION(jsc_value_new_null)
#define jsc_value_new_string KVX_ENGINE_FUNCTION(jsc_value_new_string)
#define jsc_value_object_get_property KVX_ENGINE_FUNCTION(jsc_value_object_get_property)
#define jsc_value_to_boolean KVX_ENGINE_FUNCTION(jsc_value_to_boolean)
#define jsc_value_to_double KVX_ENGINE_FUNCTION(jsc_value_to_double)
#define jsc_value_to_json KVX_ENGINE_FUNCTION(jsc_value_to_json)
// Returns a new string that the caller frees with g_free.
#define jsc_value_to_string KVX_ENGINE_FUNCTION(jsc_value_to_string)
#define soup_cookie_free KVX_ENGINE_FUNCTION(soup_cookie_free)
#define soup_cookie_get_domain KVX_ENGINE_FUNCTION(soup_cookie_get_domain)
// Null for a session cookie, such as the test's sid, whose kept copy must have no expiry; check
// before reading a time from it.
#define soup_cookie_get_expires KVX_ENGINE_FUNCTION(soup_cookie_get_expires)
#define soup_cookie_get_http_only KVX_ENGINE_FUNCTION(soup_cookie_get_http_only)
#define soup_cookie_get_name KVX_ENGINE_FUNCTION(soup_cookie_get_name)
#define soup_cookie_get_path KVX_ENGINE_FUNCTION(soup_cookie_get_path)
#define soup_cookie_get_secure KVX_ENGINE_FUNCTION(soup_cookie_get_secure)
#define soup_cookie_get_value KVX_ENGINE_FUNCTION(soup_cookie_get_value)
// The last argument is an age in seconds: -1 makes a session cookie, 0 one already expired, 3600
// one that lasts an hour.
#define soup_cookie_new KVX_ENGINE_FUNCTION(soup_cookie_new)
#define soup_cookie_set_expires KVX_ENGINE_FUNCTION(soup_cookie_set_expires)
#define soup_cookie_set_http_only KVX_ENGINE_FUNCTION(soup_cookie_set_http_only)
#define soup_cookie_set_secure KVX_ENGINE_FUNCTION(soup_cookie_set_secure)
// Replaces a header of the same name rather than adding a second value beside it.
#define soup_message_headers_replace KVX_ENGINE_FUNCTION(soup_message_headers_replace)
#define webkit_back_forward_list_get_back_item KVX_ENGINE_FUNCTION(webkit_back_forward_list_get_back_item)
// The list is the caller's to free, but its items still belong to the engine.
#define webkit_back_forward_list_get_back_list KVX_ENGINE_FUNCTION(webkit_back_forward_list_get_back_list)
#define webkit_back_forward_list_get_forward_item KVX_ENGINE_FUNCTION(webkit_back_forward_list_get_forward_item)
// Counts from the current page: 0 is the page itself, -1 the one before it, 1 the one after.
#define webkit_back_forward_list_get_nth_item KVX_ENGINE_FUNCTION(webkit_back_forward_list_get_nth_item)
#define webkit_back_forward_list_item_get_uri KVX_ENGINE_FUNCTION(webkit_back_forward_list_item_get_uri)
// The engine's asynchronous calls come in pairs: the first starts the work, and the _finish one
// takes the result inside the callback, which runs from the GLib main context. Both names need an
// entry.
#define webkit_cookie_manager_add_cookie KVX_ENGINE_FUNCTION(webkit_cookie_manager_add_cookie)
#define webkit_cookie_manager_add_cookie_finish KVX_ENGINE_FUNCTION(webkit_cookie_manager_add_cookie_finish)
#define webkit_cookie_manager_get_all_cookies KVX_ENGINE_FUNCTION(webkit_cookie_manager_get_all_cookies)
// The caller owns both the list and the cookies in it, each to be released with soup_cookie_free.
#define webkit_cookie_manager_get_all_cookies_finish KVX_ENGINE_FUNCTION(webkit_cookie_manager_get_all_cookies_finish)
#define webkit_cookie_manager_get_type KVX_ENGINE_FUNCTION(webkit_cookie_manager_get_type)
// Puts the given list in place of the whole store, where add_cookie touches one cookie.
#define webkit_cookie_manager_replace_cookies KVX_ENGINE_FUNCTION(webkit_cookie_manager_replace_cookies)
#define webkit_cookie_manager_replace_cookies_finish KVX_ENGINE_FUNCTION(webkit_cookie_manager_replace_cookies_finish)
#define webkit_javascript_result_get_js_value KVX_ENGINE_FUNCTION(webkit_javascript_result_get_js_value)
#define webkit_navigation_action_get_navigation_type KVX_ENGINE_FUNCTION(webkit_navigation_action_get_navigation_type)
#define webkit_navigation_action_get_request KVX_ENGINE_FUNCTION(webkit_navigation_action_get_request)
// A redirect is put to the policy decision again. The tests need one within the app's origin
// followed (/within) and one leaving it refused (/away).
#define webkit_navigation_action_is_redirect KVX_ENGINE_FUNCTION(webkit_navigation_action_is_redirect)
#define webkit_navigation_policy_decision_get_navigation_action \
  KVX_ENGINE_FUNCTION(webkit_navigation_policy_decision_get_navigation_action)
#define webkit_navigation_policy_decision_get_type KVX_ENGINE_FUNCTION(webkit_navigation_policy_decision_get_type)
// The WEBKIT_NETWORK_ERROR macro expands to this call, so comparing an error's domain needs it.
#define webkit_network_error_quark KVX_ENGINE_FUNCTION(webkit_network_error_quark)
#define webkit_network_proxy_settings_free KVX_ENGINE_FUNCTION(webkit_network_proxy_settings_free)
#define webkit_network_proxy_settings_new KVX_ENGINE_FUNCTION(webkit_network_proxy_settings_new)
#define webkit_policy_decision_ignore KVX_ENGINE_FUNCTION(webkit_policy_decision_ignore)
// The answer may come after the signal handler returns, provided the handler kept a reference and
// reported the signal as handled; the navigation waits meanwhile.
#define webkit_policy_decision_use KVX_ENGINE_FUNCTION(webkit_policy_decision_use)
#define webkit_response_policy_decision_get_response KVX_ENGINE_FUNCTION(webkit_response_policy_decision_get_response)
#define webkit_response_policy_decision_get_type KVX_ENGINE_FUNCTION(webkit_response_policy_decision_get_type)
// Separates the page's own response from those of frames and images: in the tests a page whose
// image is missing still finishes, while a page that is itself a 404 is told as failed.
#define webkit_response_policy_decision_is_main_frame_main_resource \
  KVX_ENGINE_FUNCTION(webkit_response_policy_decision_is_main_frame_main_resource)
#define webkit_script_dialog_close KVX_ENGINE_FUNCTION(webkit_script_dialog_close)
#define webkit_script_dialog_confirm_set_confirmed KVX_ENGINE_FUNCTION(webkit_script_dialog_confirm_set_confirmed)
#define webkit_script_dialog_get_dialog_type KVX_ENGINE_FUNCTION(webkit_script_dialog_get_dialog_type)
#define webkit_script_dialog_get_message KVX_ENGINE_FUNCTION(webkit_script_dialog_get_message)
#define webkit_script_dialog_prompt_get_default_text KVX_ENGINE_FUNCTION(webkit_script_dialog_prompt_get_default_text)
#define webkit_script_dialog_prompt_set_text KVX_ENGINE_FUNCTION(webkit_script_dialog_prompt_set_text)
// Keeps a dialog past its signal handler, for an answer that comes later, as the confirm test
// gives it; such a dialog must then be closed and unreferenced.
#define webkit_script_dialog_ref KVX_ENGINE_FUNCTION(webkit_script_dialog_ref)
#define webkit_script_dialog_unref KVX_ENGINE_FUNCTION(webkit_script_dialog_unref)
#define webkit_script_message_reply_return_value KVX_ENGINE_FUNCTION(webkit_script_message_reply_return_value)
#define webkit_settings_get_user_agent KVX_ENGINE_FUNCTION(webkit_settings_get_user_agent)
#define webkit_settings_new KVX_ENGINE_FUNCTION(webkit_settings_new)
#define webkit_settings_set_enable_developer_extras KVX_ENGINE_FUNCTION(webkit_settings_set_enable_developer_extras)
#define webkit_settings_set_javascript_can_open_windows_automatically \
  KVX_ENGINE_FUNCTION(webkit_settings_set_javascript_can_open_windows_automatically)
#define webkit_settings_set_user_agent KVX_ENGINE_FUNCTION(webkit_settings_set_user_agent)
#define webkit_uri_request_get_http_headers KVX_ENGINE_FUNCTION(webkit_uri_request_get_http_headers)
#define webkit_uri_request_get_http_method KVX_ENGINE_FUNCTION(webkit_uri_request_get_http_method)
#define webkit_uri_request_get_uri KVX_ENGINE_FUNCTION(webkit_uri_request_get_uri)
#define webkit_uri_request_new KVX_ENGINE_FUNCTION(webkit_uri_request_new)
// Zero where no HTTP exchange took place, which is what the tests expect after loading local text.
#define webkit_uri_response_get_status_code KVX_ENGINE_FUNCTION(webkit_uri_response_get_status_code)
#define webkit_uri_response_get_uri KVX_ENGINE_FUNCTION(webkit_uri_response_get_uri)
#define webkit_user_content_manager_add_script KVX_ENGINE_FUNCTION(webkit_user_content_manager_add_script)
#define webkit_user_content_manager_new KVX_ENGINE_FUNCTION(webkit_user_content_manager_new)
#define webkit_user_content_manager_register_script_message_handler \
  KVX_ENGINE_FUNCTION(webkit_user_content_manager_register_script_message_handler)
// The page's postMessage returns a Promise here, settled by the reply; the plain handler above
// gives the page no answer.
#define webkit_user_content_manager_register_script_message_handler_with_reply \
  KVX_ENGINE_FUNCTION(webkit_user_content_manager_register_script_message_handler_with_reply)
// Removes the user scripts of the content manager whatever their purpose, so rebuilding one set
// means adding the others back. Pages already loaded keep what has run in them.
#define webkit_user_content_manager_remove_all_scripts \
  KVX_ENGINE_FUNCTION(webkit_user_content_manager_remove_all_scripts)
#define webkit_user_script_new KVX_ENGINE_FUNCTION(webkit_user_script_new)
// A named world has its own script globals but shares the document, so page scripts can't see or
// replace what runs there.
#define webkit_user_script_new_for_world KVX_ENGINE_FUNCTION(webkit_user_script_new_for_world)
#define webkit_user_script_unref KVX_ENGINE_FUNCTION(webkit_user_script_unref)
#define webkit_web_context_clear_cache KVX_ENGINE_FUNCTION(webkit_web_context_clear_cache)
#define webkit_web_context_get_website_data_manager KVX_ENGINE_FUNCTION(webkit_web_context_get_website_data_manager)
// Stores nothing on disk, so its cookies end with the context; that is why Page::releaseContext
// keeps them for the next one.
#define webkit_web_context_new_ephemeral KVX_ENGINE_FUNCTION(webkit_web_context_new_ephemeral)
#define webkit_web_context_set_cache_model KVX_ENGINE_FUNCTION(webkit_web_context_set_cache_model)
#define webkit_web_resource_get_response KVX_ENGINE_FUNCTION(webkit_web_resource_get_response)
// Awaits a Promise the function returns, as the pageLater test needs.
#define webkit_web_view_call_async_javascript_function \
  KVX_ENGINE_FUNCTION(webkit_web_view_call_async_javascript_function)
#define webkit_web_view_call_async_javascript_function_finish \
  KVX_ENGINE_FUNCTION(webkit_web_view_call_async_javascript_function_finish)
#define webkit_web_view_can_go_back KVX_ENGINE_FUNCTION(webkit_web_view_can_go_back)
#define webkit_web_view_can_go_forward KVX_ENGINE_FUNCTION(webkit_web_view_can_go_forward)
#define webkit_web_view_evaluate_javascript KVX_ENGINE_FUNCTION(webkit_web_view_evaluate_javascript)
#define webkit_web_view_evaluate_javascript_finish KVX_ENGINE_FUNCTION(webkit_web_view_evaluate_javascript_finish)
#define webkit_web_view_execute_editing_command_with_argument \
  KVX_ENGINE_FUNCTION(webkit_web_view_execute_editing_command_with_argument)
#define webkit_web_view_get_back_forward_list KVX_ENGINE_FUNCTION(webkit_web_view_get_back_forward_list)
#define webkit_web_view_get_main_resource KVX_ENGINE_FUNCTION(webkit_web_view_get_main_resource)
#define webkit_web_view_get_snapshot KVX_ENGINE_FUNCTION(webkit_web_view_get_snapshot)
// Hands the caller a cairo surface to destroy, or null with an error set.
#define webkit_web_view_get_snapshot_finish KVX_ENGINE_FUNCTION(webkit_web_view_get_snapshot_finish)
#define webkit_web_view_get_title KVX_ENGINE_FUNCTION(webkit_web_view_get_title)
#define webkit_web_view_get_type KVX_ENGINE_FUNCTION(webkit_web_view_get_type)
// Borrowed text that may be null before a load and change with the next one; copy it to keep it.
#define webkit_web_view_get_uri KVX_ENGINE_FUNCTION(webkit_web_view_get_uri)
#define webkit_web_view_go_back KVX_ENGINE_FUNCTION(webkit_web_view_go_back)
#define webkit_web_view_go_forward KVX_ENGINE_FUNCTION(webkit_web_view_go_forward)
#define webkit_web_view_load_html KVX_ENGINE_FUNCTION(webkit_web_view_load_html)
// Carries the request's headers along, which load_uri has no way to pass.
#define webkit_web_view_load_request KVX_ENGINE_FUNCTION(webkit_web_view_load_request)
#define webkit_web_view_load_uri KVX_ENGINE_FUNCTION(webkit_web_view_load_uri)
#define webkit_web_view_reload KVX_ENGINE_FUNCTION(webkit_web_view_reload)
#define webkit_web_view_stop_loading KVX_ENGINE_FUNCTION(webkit_web_view_stop_loading)
// Ends the content process but leaves the view usable: the tests expect a failure report, the same
// URL, and a reload that brings the page back.
#define webkit_web_view_terminate_web_process KVX_ENGINE_FUNCTION(webkit_web_view_terminate_web_process)
#define webkit_website_data_manager_clear KVX_ENGINE_FUNCTION(webkit_website_data_manager_clear)
#define webkit_website_data_manager_clear_finish KVX_ENGINE_FUNCTION(webkit_website_data_manager_clear_finish)
#define webkit_website_data_manager_get_cookie_manager \
  KVX_ENGINE_FUNCTION(webkit_website_data_manager_get_cookie_manager)
#define webkit_website_data_manager_get_type KVX_ENGINE_FUNCTION(webkit_website_data_manager_get_type)
#define webkit_website_data_manager_set_network_proxy_settings \
  KVX_ENGINE_FUNCTION(webkit_website_data_manager_set_network_proxy_settings)
