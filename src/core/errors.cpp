/*
 * Turns a caught exception into the text a user reads by rethrowing it and letting the first
 * matching handler decide, so the specific types must stand before std::exception.
 */
#include "core/errors.h"

#include <system_error>

#include "core/decimal.h"

namespace vyp {

std::string failure_message(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::invalid_argument& error) {
        // ConversionError and the impossible-date error of the layouts.
        return error.what();
    } catch (const std::system_error& error) {
        // File errors, std::filesystem::filesystem_error included.
        return error.what();
    } catch (const InternalError& error) {
        return error.what();
    } catch (const DecimalOverflow&) {
        // The exception's own text is in English, so the Czech sentence replaces it.
        return std::string(AMOUNT_TOO_LARGE);
    } catch (const std::exception& error) {
        return std::string("Neočekávaná chyba: ") + error.what();
    } catch (...) {
        return "Neočekávaná chyba.";
    }
}

}  // namespace vyp
